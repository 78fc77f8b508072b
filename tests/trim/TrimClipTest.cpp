// The trim export on real clips: exactly the frames of the range, from time zero, sound cut
// alike; a clip trimmed onto itself; ranges refused; a failed export reported.

#include "TrimTesting.h"
#include "media/Asset.h"
#include "operations/TrimClip.h"
#include "operations/WorkingFiles.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <mutex>
#include <ostream>

namespace velora {
namespace {

namespace fs = std::filesystem;
using fixtures::ClipSpec;
using trimtesting::keptFrames;

constexpr double kFrameRate = 30;
// The clip's sound starts a second after its picture, so a cut shows where the sound was cut.
constexpr double kSoundStartSeconds = 1.0;
constexpr double kClipSeconds = 3.0;
constexpr int kLastFrame = 89;

struct TrimRun {
    std::optional<media::MediaError> error;
    std::optional<std::string> url;
    std::vector<std::string> log;
};

class TrimClipTest : public ::testing::Test {
  protected:
    void SetUp() override { environment.set("XDG_DATA_HOME", scratch.file("data")); }

    std::string clip(const std::string& name, int keyframeInterval = 45) {
        ClipSpec spec;
        spec.durationSeconds = kClipSeconds;
        spec.frameRate = kFrameRate;
        spec.audioStartSeconds = kSoundStartSeconds;
        spec.keyframeInterval = keyframeInterval;
        return trimtesting::writeClip(scratch.file(name), spec);
    }

    TrimRun trim(const std::string& path, float start, float end, std::string output = {}) {
        TrimRun run;
        std::mutex logMutex;
        TrimOptions options;
        options.outputPath = std::move(output);
        options.log = [&](const std::string& line) {
            std::lock_guard lock(logMutex);
            run.log.push_back(line);
        };
        std::promise<void> done;
        auto session = trimClip(
            media::Asset::open(path), start, end,
            [&](const std::optional<media::MediaError>& error,
                const std::optional<std::string>& url) {
                run.error = error;
                run.url = url;
                done.set_value();
            },
            options);
        done.get_future().wait();
        if (session) {
            session->waitUntilFinished();
        }
        return run;
    }

    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

struct RangeCase {
    const char* name;
    float start;
    float end;
};
std::ostream& operator<<(std::ostream& out, const RangeCase& row) {
    return out << row.name;
}

class TrimRangeExportTest : public TrimClipTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(TrimRangeExportTest, KeepsExactlyTheFramesOfTheRangeWithTheirSound) {
    const RangeCase& row = GetParam();
    const std::string source = clip("clip.mp4");
    const TrimRun run = trim(source, row.start, row.end);
    ASSERT_FALSE(run.error) << run.error->localizedDescription;
    ASSERT_TRUE(run.url);
    EXPECT_EQ(*run.url, workingfiles::trimOutput());
    EXPECT_TRUE(run.log.empty());

    trimtesting::KeptFrames kept = keptFrames(row.start, row.end, kFrameRate);
    kept.last = std::min(kept.last, kLastFrame);  // nothing past the clip's end
    std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(*run.url);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kept.last - kept.first + 1));
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].index, kept.first + static_cast<int>(k)) << "frame " << k;
        EXPECT_NEAR(frames[k].seconds, static_cast<double>(k) / kFrameRate, 0.001) << k;
    }

    // The sound is cut at the same place: its onset moves with the start, it ends at the end.
    const double endSeconds =
        std::min(std::llround(static_cast<double>(row.end) * 1000) / 1000.0, kClipSeconds);
    const double keptSeconds = endSeconds - kept.firstTimeSeconds;
    fixtures::DecodedAudio sound = fixtures::readAudio(*run.url);
    EXPECT_NEAR(fixtures::soundOnsetSeconds(sound),
                std::max(0.0, kSoundStartSeconds - kept.firstTimeSeconds), 0.01);
    EXPECT_NEAR(fixtures::soundEndSeconds(sound), keptSeconds, 0.03);
    auto movie = media::Asset::open(*run.url);
    ASSERT_TRUE(movie);
    EXPECT_NEAR(movie->duration().seconds(), keptSeconds, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrimRangeExportTest,
    ::testing::Values(RangeCase{"Whole", 0.0f, 3.0f}, RangeCase{"OnFrames", 0.5f, 2.5f},
                      // Starts between frames 37 and 38, far from any key frame (0, 45): the
                      // first frame kept is 37, the one shown at 1.26 s.
                      RangeCase{"BetweenFrames", 1.26f, 2.0f},
                      // A hair after frame 38 starts: the first frame kept is 38.
                      RangeCase{"JustPastAFrame", 1.267f, 1.9f},
                      RangeCase{"PastTheEnd", 2.2f, 9.0f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TrimClipTest, TrimsTheWorkingFileOntoItself) {
    // The second of two trims in a row reads the first one's output and writes the same name.
    const std::string first = trim(clip("clip.mp4", 15), 0.5f, 2.5f).url.value_or("");
    ASSERT_EQ(first, workingfiles::trimOutput());
    const TrimRun second = trim(first, 0.5f, 1.5f);
    ASSERT_FALSE(second.error) << second.error->localizedDescription;
    ASSERT_EQ(second.url, first);
    std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(first);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames.front().index, 30);  // 0.5 s into a clip that starts at source frame 15
    EXPECT_EQ(frames.back().index, 59);
    // Nothing else is left in the folder: no half-written file.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(first).parent_path()),
                            fs::directory_iterator()),
              1);
}

TEST_F(TrimClipTest, RangesWithoutAnyOfTheClipAreRefused) {
    const std::string source = clip("clip.mp4");
    const struct {
        float start;
        float end;
    } refused[] = {{2.0f, 2.0f},  {2.0f, 1.0f},          {3.0f, 4.0f},
                   {-1.0f, 1.0f}, {std::nanf(""), 1.0f}, {0.0f, INFINITY}};
    for (const auto& range : refused) {
        const TrimRun run = trim(source, range.start, range.end);
        ASSERT_TRUE(run.error) << range.start << " to " << range.end;
        EXPECT_EQ(run.error->code, media::MediaErrorCode::invalidArgument);
        EXPECT_FALSE(run.url);
    }
    EXPECT_FALSE(fs::exists(workingfiles::trimOutput()));
}

TEST_F(TrimClipTest, AFailedExportIsReportedAndLogged) {
    const std::string source = clip("clip.mp4");
    // A folder where the result should go: the export cannot put its file there.
    const std::string output = scratch.file("taken.mp4");
    fs::create_directories(output + "/inside");
    const TrimRun run = trim(source, 0.5f, 1.5f, output);
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code, media::MediaErrorCode::writeFailed);
    EXPECT_FALSE(run.url);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log.front(), "failed (" + run.error->localizedDescription + ")");
    EXPECT_TRUE(fs::is_directory(output + "/inside"));
}

}  // namespace
}  // namespace velora
