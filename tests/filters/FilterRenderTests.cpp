#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "RgbaFrames.h"
#include "imaging/ApplyFilter.h"
#include "imaging/ApplyFilterToPlanes.h"
#include "media/Asset.h"
#include "operations/FrameFilter.h"
#include "operations/OptiTracksew.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;
using namespace velora;
using velora::fixtures::ClipSpec;

namespace {

struct RenderResult {
    std::optional<std::string> output;
    std::optional<std::string> failure;
    bool failed = false;
    bool exported = false;  // an export was started
};

RenderResult render(const std::string& filter, const std::string& source,
                    const FilterRenderOptions& options = {}) {
    std::promise<RenderResult> done;
    auto session = OptiTracksew::applyFilter(
        filter, source,
        [&](const std::string& out) {
            done.set_value({out, std::nullopt, false});
        },
        [&](const std::optional<std::string>& message) {
            done.set_value({std::nullopt, message, true});
        },
        options);
    RenderResult result = done.get_future().get();
    if (session) {
        session->waitUntilFinished();  // the completion has returned: the session can go
    }
    result.exported = session != nullptr;
    return result;
}

// The EffectVideo working files now in Documents.
std::set<std::string> effectVideos() {
    std::set<std::string> names;
    if (!fs::is_directory(documentsDirectory())) {
        return names;
    }
    for (const auto& entry : fs::directory_iterator(documentsDirectory())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class FilterRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Working files go to this test's own data folder.
        environment.set("XDG_DATA_HOME", scratch.file("data"));
    }
    std::string clip(const ClipSpec& spec, const std::string& name = "clip.mp4") {
        std::string path = scratch.file(name);
        fixtures::makeClip(path, spec);
        return path;
    }
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

// The filtered frame the render should give for a source frame.
imaging::Image expectedFrame(imaging::FilterId filter, const imaging::Image& source) {
    imaging::FilterResult result = imaging::applyFilter(filter, source);
    return std::move(*result.image);
}

// Mean colour difference the encoder's loss (4:2:0 chroma, CRF 18) stays under on the test clips;
// a posterized level or a sharp block edge may land a step off.
constexpr double kEncoderTolerance = 4.0;
// The same on the planes, where no conversion adds to it.
constexpr double kEncoderSampleTolerance = 1.5;

// Filters that leave the test clip's flat colour fields and sharp blocks almost as they are, so
// that their change hides in the encoder's loss; their effects are tested on stills (imaging).
bool subtleOnTestClips(imaging::FilterId filter) {
    return filter == imaging::FilterId::colorClamp ||  // identity with its defaults
           filter == imaging::FilterId::sharpenLuminance ||
           filter == imaging::FilterId::medianFilter || filter == imaging::FilterId::noiseReduction;
}

}  // namespace

TEST_F(FilterRenderTest, EveryFilterRendersItsLookIntoANewQuickTimeMovieInDocuments) {
    ClipSpec spec;
    spec.durationSeconds = 1.0;
    // Untagged, like the output: the output reads the frames' colours alike, so the filters that
    // work on planes take them (a clip tagged otherwise goes through RGBA, as the other tests'
    // clips do).
    spec.colourTags = false;
    const std::string source = clip(spec);
    const auto sourceFrames = fixtures::readVideoFrames(source);
    const auto sourcePixels = test::readRgbaFrames(source);
    const auto sourcePlanes = test::readYuv420Frames(source);
    ASSERT_EQ(sourceFrames.size(), 30u);

    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        if (entry.id == imaging::FilterId::original ||
            entry.id == imaging::FilterId::maskedVariableBlur) {
            continue;  // nothing to render: see their own tests
        }
        SCOPED_TRACE(std::string(entry.title));
        RenderResult result = render(std::string(entry.platformName), source);
        ASSERT_TRUE(result.output) << result.failure.value_or("(no message)");
        const fs::path output(*result.output);
        EXPECT_EQ(output.parent_path(), fs::path(documentsDirectory()));
        EXPECT_TRUE(test::isEffectVideoName(output.filename().string())) << output.filename();
        EXPECT_EQ(test::majorBrand(*result.output), "qt  ");

        // Every frame once, at its own time.
        const auto frames = fixtures::readVideoFrames(*result.output);
        ASSERT_EQ(frames.size(), sourceFrames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].seconds, sourceFrames[i].seconds, 1e-3);
        }
        if (FrameFilter(entry.id).filtersPlanes()) {
            // Filtered on the frame's planes (no round trip through RGBA): each picture is the
            // source's planes through the filter, up to the encoder's loss.
            const auto planes = test::readYuv420Frames(*result.output);
            ASSERT_EQ(planes.size(), sourcePlanes.size());
            for (size_t i : {size_t{0}, planes.size() / 2, planes.size() - 1}) {
                test::Yuv420Frame expected(planes[i].width, planes[i].height);
                imaging::FilterWorkspace workspace;
                imaging::applyFilterToPlanes(entry.id, sourcePlanes[i].constView(), expected.view(),
                                             workspace);
                const double error = test::meanSampleDifference(planes[i], expected);
                // Posterized levels 51 apart are sharp steps everywhere, which cost the encoder
                // more than the clip's own edges.
                const double tolerance = entry.id == imaging::FilterId::colorPosterize
                                             ? 2.0 * kEncoderSampleTolerance
                                             : kEncoderSampleTolerance;
                EXPECT_LT(error, tolerance) << "frame " << i;
                if (!subtleOnTestClips(entry.id)) {
                    EXPECT_GT(test::meanSampleDifference(sourcePlanes[i], expected), 2.0 * error)
                        << "frame " << i;
                }
            }
            continue;
        }
        // Each picture is the source's through the filter, up to the encoder's loss; the source
        // itself is far from it for every filter that changes this picture.
        const auto pixels = test::readRgbaFrames(*result.output);
        ASSERT_EQ(pixels.size(), sourcePixels.size());
        for (size_t i : {size_t{0}, pixels.size() / 2, pixels.size() - 1}) {
            const imaging::Image expected = expectedFrame(entry.id, sourcePixels[i]);
            const double error = test::meanColourDifference(pixels[i], expected);
            const double change = test::meanColourDifference(sourcePixels[i], expected);
            EXPECT_LT(error, kEncoderTolerance) << "frame " << i;
            if (!subtleOnTestClips(entry.id)) {
                EXPECT_GT(change, 2.0 * error) << "frame " << i;
            }
        }
    }
}

TEST_F(FilterRenderTest, NoirIsGreyInvertInvertsAndBothKeepTheFrameIndexAndTheSound) {
    const std::string source = clip(ClipSpec{});
    const auto sourcePixels = test::readRgbaFrames(source);

    RenderResult noir = render("Noir", source);
    ASSERT_TRUE(noir.output) << noir.failure.value_or("");
    RenderResult invert = render("CIColorInvert", source);
    ASSERT_TRUE(invert.output) << invert.failure.value_or("");

    for (const std::string& output : {*noir.output, *invert.output}) {
        SCOPED_TRACE(output);
        const auto frames = fixtures::readVideoFrames(output);
        ASSERT_EQ(frames.size(), 60u);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].index, static_cast<int>(i));
        }
        auto sound = fixtures::readAudio(output);
        ASSERT_EQ(sound.channels, 2);
        std::vector<float> middle(sound.samples[0].begin() + 20000,
                                  sound.samples[0].begin() + 28192);
        EXPECT_NEAR(fixtures::dominantFrequencyHz(middle, sound.sampleRate), 440.0, 4.4);
    }

    const auto grey = test::readRgbaFrames(*noir.output);
    int worstSpread = 0;
    for (const auto& frame : grey) {
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const uint8_t* p = frame.row(y) + x * 4;
                worstSpread = std::max({worstSpread, std::abs(p[0] - p[1]), std::abs(p[1] - p[2]),
                                        std::abs(p[0] - p[2])});
            }
        }
    }
    EXPECT_LE(worstSpread, 3);  // the encoder's chroma rounding, nothing more

    const auto inverted = test::readRgbaFrames(*invert.output);
    ASSERT_EQ(inverted.size(), sourcePixels.size());
    for (size_t i = 0; i < inverted.size(); ++i) {
        imaging::Image negative = imaging::Image::copyOf(sourcePixels[i]);
        for (int y = 0; y < negative.height(); ++y) {
            for (int x = 0; x < negative.width() * 4; ++x) {
                if (x % 4 != 3) {
                    negative.row(y)[x] = static_cast<uint8_t>(255 - negative.row(y)[x]);
                }
            }
        }
        EXPECT_LT(test::meanColourDifference(inverted[i], negative), 2.0) << "frame " << i;
    }
}

TEST_F(FilterRenderTest, TwoApplicationsGiveTwoFilesAndTheSecondFiltersTheFirst) {
    const std::string source = clip(ClipSpec{});
    const auto sourcePixels = test::readRgbaFrames(source);

    RenderResult first = render("ColorInvert", source);
    ASSERT_TRUE(first.output);
    RenderResult second = render("ColorInvert", *first.output);
    ASSERT_TRUE(second.output);
    EXPECT_NE(*first.output, *second.output);
    EXPECT_EQ(effectVideos(),
              (std::set<std::string>{fs::path(*first.output).filename().string(),
                                     fs::path(*second.output).filename().string()}));

    // Inverted twice: the source again, up to two encodings' loss.
    const auto twice = test::readRgbaFrames(*second.output);
    ASSERT_EQ(twice.size(), sourcePixels.size());
    for (size_t i = 0; i < twice.size(); ++i) {
        EXPECT_LT(test::meanColourDifference(twice[i], sourcePixels[i]), 2.5) << "frame " << i;
    }
    // The first file is still whole.
    EXPECT_EQ(fixtures::readVideoFrames(*first.output).size(), 60u);
}

// Detail everywhere and no symmetry, so that any misplaced pixel shows.
imaging::Image detailedPicture(int width, int height) {
    imaging::Image upright(width, height);
    for (int y = 0; y < upright.height(); ++y) {
        for (int x = 0; x < upright.width(); ++x) {
            uint8_t* p = upright.row(y) + x * 4;
            p[0] = static_cast<uint8_t>(x * 5);
            p[1] = static_cast<uint8_t>((x * y) % 251);
            p[2] = static_cast<uint8_t>(255 - y * 7);
            p[3] = 255;
        }
    }
    return upright;
}

void checkEveryFilterAndTurn(const imaging::Image& upright) {
    // A clockwise quarter turn takes the top left corner to the top right.
    const imaging::Image quarter = test::turnedClockwise(upright, 90);
    EXPECT_EQ(std::memcmp(quarter.row(0) + (quarter.width() - 1) * 4, upright.row(0), 4), 0);

    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        const imaging::FilterResult expected = imaging::applyFilter(entry.id, upright);
        for (int rotation : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(entry.title) + " " + std::to_string(rotation));
            // What a decoder gives for a clip stored turned: the player turns it by `rotation`.
            imaging::Image frame = test::turnedClockwise(upright, (360 - rotation) % 360);
            const imaging::Image stored = imaging::Image::copyOf(frame);
            FrameFilter filter(entry.id, rotation);
            const imaging::FilterStatus status = filter.apply(frame.view());
            if (!expected.image) {
                EXPECT_EQ(status, imaging::FilterStatus::noOutput);
                EXPECT_TRUE(test::meanColourDifference(frame, stored) == 0.0);
                continue;
            }
            EXPECT_EQ(status, imaging::FilterStatus::filtered);
            const imaging::Image shown = test::turnedClockwise(frame, rotation);
            // Square and round neighbourhoods give the same sums in another order.
            EXPECT_LE(test::largestDifference(shown, *expected.image), 1);
        }
    }
}

TEST(FrameFilter, FiltersEveryFrameAsItIsShownWhateverTheTurnItIsStoredWith) {
    // Small frames are filtered whole; large ones in bands over the cores, which give the same.
    for (const auto& [width, height] : {std::pair{48, 32}, std::pair{720, 480}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        checkEveryFilterAndTurn(detailedPicture(width, height));
    }
}

TEST(FrameFilter, FiltersLargeFramePlanesInBandsAsTheWholePlanes) {
    test::Yuv420Frame source(720, 480);
    for (int p = 0; p < imaging::kPlaneCount; ++p) {
        for (size_t i = 0; i < source.planes[p].size(); ++i) {
            source.planes[p][i] = static_cast<uint8_t>((i * 7 + (i / 13) * (p + 3)) % 251);
        }
    }
    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        FrameFilter filter(entry.id);
        if (!filter.filtersPlanes()) {
            continue;
        }
        SCOPED_TRACE(std::string(entry.title));
        test::Yuv420Frame banded(source.width, source.height);
        test::Yuv420Frame whole(source.width, source.height);
        filter.applyToPlanes(source.constView(), banded.view());
        imaging::FilterWorkspace workspace;
        imaging::applyFilterToPlanes(entry.id, source.constView(), whole.view(), workspace);
        // Running sums down the columns may round a sample the other way where a band starts.
        EXPECT_LT(test::meanSampleDifference(banded, whole), 0.01);
    }
}

TEST_F(FilterRenderTest, TheRenderTurnsDirectionalFiltersToThePictureAsShown) {
    for (imaging::FilterId filter : {imaging::FilterId::spotLight, imaging::FilterId::motionBlur}) {
        SCOPED_TRACE(std::string(imaging::filterEntry(filter).title));
        ClipSpec spec;
        spec.durationSeconds = 0.5;
        spec.width = 320;
        spec.height = 240;
        spec.rotationDegrees = 90;
        const std::string source = clip(spec);
        RenderResult result =
            render(std::string(imaging::filterEntry(filter).platformName), source);
        ASSERT_TRUE(result.output) << result.failure.value_or("");
        EXPECT_EQ(fixtures::readRotationDegrees(*result.output), 90);

        const auto stored = test::readRgbaFrames(source);
        const auto filtered = test::readRgbaFrames(*result.output);
        ASSERT_EQ(filtered.size(), stored.size());
        const imaging::Image expected = expectedFrame(filter, test::turnedClockwise(stored[0], 90));
        const imaging::Image shown = test::turnedClockwise(filtered[0], 90);
        // Filtering the stored picture instead would be far off: the light in another corner,
        // the blur across the other axis.
        const imaging::Image wrong = test::turnedClockwise(expectedFrame(filter, stored[0]), 90);
        const double error = test::meanColourDifference(shown, expected);
        EXPECT_LT(error, kEncoderTolerance);
        EXPECT_GT(test::meanColourDifference(wrong, expected), 3.0 * error);
    }
}

TEST_F(FilterRenderTest, TheMaskedBlurGivesNoPictureSoFramesAndStillsPassThroughAndNothingRenders) {
    const std::string source = clip(ClipSpec{});
    for (const char* name : {"CIMaskedVariableBlur", "MaskedVariableBlur"}) {
        SCOPED_TRACE(name);
        RenderResult result = render(name, source);
        EXPECT_TRUE(result.failed);
        EXPECT_FALSE(result.exported);
        ASSERT_TRUE(result.failure);
        EXPECT_NE(result.failure->find("mask"), std::string::npos) << *result.failure;
        EXPECT_TRUE(effectVideos().empty());
    }

    const auto frames = test::readRgbaFrames(source);
    imaging::Image frame = imaging::Image::copyOf(frames[5]);
    FrameFilter masked(imaging::FilterId::maskedVariableBlur, 90);
    EXPECT_EQ(masked.apply(frame.view()), imaging::FilterStatus::noOutput);
    EXPECT_EQ(test::meanColourDifference(frame, frames[5]), 0.0);

    imaging::Image still = OptiTracksew::filteredImage("CIMaskedVariableBlur", frames[5]);
    EXPECT_EQ(test::meanColourDifference(still, frames[5]), 0.0);
    // Every other filter keeps working after it.
    imaging::Image grey = OptiTracksew::filteredImage("CIPhotoEffectNoir", frames[5]);
    EXPECT_GT(test::meanColourDifference(grey, frames[5]), 5.0);
}

TEST_F(FilterRenderTest, FailuresReportAMessageAndLeaveNoFile) {
    const std::string good = clip(ClipSpec{});
    ClipSpec soundSpec;
    soundSpec.withVideo = false;
    const std::string soundOnly = clip(soundSpec, "sound.m4a");
    const std::string text = scratch.file("notes.mp4");
    std::ofstream(text) << "this is not a movie";

    struct Case {
        const char* name;
        std::string filter;
        std::string source;
        std::string outputPath;
        bool exports;  // fails in the export rather than before it
    };
    const Case cases[] = {
        {"unknown filter", "CIKaleidoscope", good, "", false},
        {"the original", "None", good, "", false},
        {"missing source", "Noir", scratch.file("nothing-here.mp4"), "", false},
        {"not a movie", "Noir", text, "", false},
        {"no picture", "Noir", soundOnly, "", false},
        {"unwritable output", "Noir", good, scratch.file("no-such-folder/out.m4v"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRenderOptions options;
        options.outputPath = c.outputPath;
        RenderResult result = render(c.filter, c.source, options);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.exported, c.exports);
        ASSERT_TRUE(result.failure);
        EXPECT_FALSE(result.failure->empty());
        EXPECT_TRUE(effectVideos().empty());
        EXPECT_FALSE(fs::exists(scratch.file("no-such-folder")));
    }

    // Documents cannot be had: a file stands where the folder should be.
    fs::create_directories(applicationDataDirectory());
    std::ofstream(documentsDirectory()) << "keep me";
    RenderResult blocked = render("Noir", good);
    EXPECT_TRUE(blocked.failed);
    ASSERT_TRUE(blocked.failure);
    EXPECT_FALSE(blocked.failure->empty());
    std::ifstream in(documentsDirectory());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep me");
}

TEST(FilteredImage, IsTheFilterOnTheStillAndTheStillItselfForTheOriginalOrAnUnknownName) {
    imaging::Image picture(24, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = picture.row(y) + x * 4;
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 15);
            p[2] = static_cast<uint8_t>(200 - x * 5);
            p[3] = 255;
        }
    }
    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        SCOPED_TRACE(std::string(entry.title));
        imaging::Image still =
            OptiTracksew::filteredImage(std::string(entry.platformName), picture);
        imaging::FilterResult direct = imaging::applyFilter(entry.id, picture);
        const imaging::Image& expected = direct.image ? *direct.image : picture;
        ASSERT_EQ(still.width(), 24);
        ASSERT_EQ(still.height(), 16);
        EXPECT_EQ(test::meanColourDifference(still, expected), 0.0);
    }
    EXPECT_EQ(test::meanColourDifference(OptiTracksew::filteredImage("Sparkle", picture), picture),
              0.0);
}

TEST(Uuid, IsAVersion4UuidInUpperCaseAndNeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        std::string uuid = makeUuidString();
        ASSERT_EQ(uuid.size(), 36u);
        ASSERT_TRUE(test::isUpperCaseUuid(uuid)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 2000u);
}
