// The smart cut: on clips of every kind that splices (B pictures in a pyramid, Matroska, turned,
// variable frame rate, sound starting late, HEVC with closed and open groups) and ranges of every
// shape (on key frames, across groups, inside one group, at the clip's start and end), the result
// holds exactly the pictures of the frame-accurate cut, those of the copied groups bit for bit;
// FFmpeg and GStreamer decode it cleanly and alike. H.264 with open groups (no IDR picture to start
// a copy on) is re-encoded.

#include "TrimTesting.h"
#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "operations/TrimClip.h"
#include "support/ClipReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <ostream>

namespace velora {
namespace {

using fixtures::ClipSpec;
using media::CutMethod;

constexpr double kFrameRate = 30;
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A decoded picture's three planes, row after row, without padding.
using Planes = std::vector<uint8_t>;

std::vector<Planes> decodePictures(const std::string& path) {
    auto movie = media::Asset::open(path);
    auto decoder = media::StreamDecoder::open(
        path, movie->tracksWithMediaType(media::MediaType::video).front().streamIndex);
    std::vector<Planes> pictures;
    while (std::optional<media::DecodedFrame> decoded = decoder->next()) {
        const AVFrame* frame = decoded->frame.get();
        Planes planes;
        for (int plane = 0; plane < 3; ++plane) {
            const int width = plane == 0 ? frame->width : frame->width / 2;
            const int height = plane == 0 ? frame->height : frame->height / 2;
            for (int row = 0; row < height; ++row) {
                const uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
                planes.insert(planes.end(), line, line + width);
            }
        }
        pictures.push_back(std::move(planes));
    }
    return pictures;
}

double lumaPsnr(const Planes& a, const Planes& b) {
    double squares = 0;
    const size_t luma = static_cast<size_t>(kWidth) * kHeight;
    for (size_t i = 0; i < luma; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        squares += d * d;
    }
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * luma / squares);
}

struct Command {
    int status = -1;
    std::string output;  // standard output and errors together
};

Command runCommand(const std::string& command) {
    Command result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
        result.output.append(buffer, read);
    }
    result.status = ::pclose(pipe);
    return result;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SmartCutCase {
    const char* name;
    ClipSpec spec;
    float start;
    float end;
    CutMethod expected;
    int copiedPictures;  // of the expected method smartCut: the pictures copied bit for bit
};
std::ostream& operator<<(std::ostream& out, const SmartCutCase& row) {
    return out << row.name;
}

// 3 s at 30 fps, 160 x 120, a key frame every 15 pictures (0.5 s), sound from 1 s on.
ClipSpec clipSpec() {
    ClipSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.durationSeconds = 3.0;
    spec.frameRate = kFrameRate;
    spec.keyframeInterval = 15;
    spec.audioStartSeconds = 1.0;
    return spec;
}
ClipSpec with(void (*change)(ClipSpec&)) {
    ClipSpec spec = clipSpec();
    change(spec);
    return spec;
}

class SmartCutTest : public ::testing::TestWithParam<SmartCutCase> {
  protected:
    fixtures::ScratchDir scratch;
};

TEST_P(SmartCutTest, KeepsTheFrameAccurateCutCopyingTheWholeGroups) {
    const SmartCutCase& row = GetParam();
    const char* extension = row.spec.container == fixtures::Container::Mkv ? "mkv" : "mp4";
    const std::string source =
        trimtesting::writeClip(scratch.file(std::string("clip.") + extension), row.spec);
    const std::string output = scratch.file("cut.mp4");
    EXPECT_EQ(trimtesting::trimFile(source, row.start, row.end, output), row.expected);

    // Exactly the pictures of the range, from zero, each at its source time less the start's.
    const std::vector<fixtures::DecodedFrame> sourceFrames = fixtures::readVideoFrames(source);
    const std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(output);
    // From the picture shown at the start: the last one that starts at or before it.
    size_t first = 0;
    while (first + 1 < sourceFrames.size() &&
           sourceFrames[first + 1].seconds <= std::llround(row.start * 1000) / 1000.0 + 1e-6) {
        ++first;
    }
    size_t last = first;
    while (last < sourceFrames.size() &&
           sourceFrames[last].seconds < std::llround(row.end * 1000) / 1000.0 - 1e-6) {
        ++last;
    }
    ASSERT_EQ(frames.size(), last - first);
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].index, sourceFrames[first + k].index) << "picture " << k;
        EXPECT_NEAR(frames[k].seconds,
                    sourceFrames[first + k].seconds - sourceFrames[first].seconds, 0.001)
            << "picture " << k;
    }

    // The copied pictures are the source's bit for bit; the re-encoded ones close to them.
    const std::vector<Planes> sourcePictures = decodePictures(source);
    const std::vector<Planes> pictures = decodePictures(output);
    ASSERT_EQ(pictures.size(), frames.size());
    int exact = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        exact += pictures[k] == sourcePictures[first + k] ? 1 : 0;
        EXPECT_GT(lumaPsnr(pictures[k], sourcePictures[first + k]), 38.0) << "picture " << k;
    }
    if (row.expected == CutMethod::smartCut) {
        EXPECT_GE(exact, row.copiedPictures);
    }

    // The sound is cut with the picture.
    if (row.spec.withAudio) {
        const double startSeconds = sourceFrames[first].seconds;
        const double endSeconds =
            std::min(std::llround(row.end * 1000) / 1000.0, row.spec.durationSeconds);
        const fixtures::DecodedAudio sound = fixtures::readAudio(output);
        EXPECT_NEAR(fixtures::soundOnsetSeconds(sound),
                    std::max(0.0, row.spec.audioStartSeconds - startSeconds), 0.01);
        EXPECT_NEAR(fixtures::soundEndSeconds(sound), endSeconds - startSeconds, 0.03);
    }
    EXPECT_EQ(fixtures::readRotationDegrees(output), row.spec.rotationDegrees);

    // FFmpeg decodes it without a complaint; GStreamer decodes the same pictures.
    const Command ffmpeg = runCommand("ffmpeg -nostdin -v error -i '" + output + "' -f null -");
    EXPECT_EQ(ffmpeg.status, 0);
    EXPECT_EQ(ffmpeg.output, "");
    const std::string raw = scratch.file("gstreamer.yuv");
    const Command gstreamer = runCommand(
        "gst-launch-1.0 -q filesrc location='" + output +
        "' ! qtdemux ! decodebin ! videoconvert ! video/x-raw,format=I420 ! filesink location='" +
        raw + "'");
    EXPECT_EQ(gstreamer.status, 0) << gstreamer.output;
    Planes all;
    for (const Planes& picture : pictures) {
        all.insert(all.end(), picture.begin(), picture.end());
    }
    EXPECT_TRUE(fileBytes(raw) == all) << "GStreamer's pictures differ from FFmpeg's";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmartCutTest,
    ::testing::Values(
        // Key frames at 0, 0.5, 1, 1.5, 2 and 2.5 s.
        SmartCutCase{"OnKeyFrames", clipSpec(), 0.5f, 2.5f, CutMethod::smartCut, 60},
        SmartCutCase{"AcrossGroups", clipSpec(), 0.4f, 2.3f, CutMethod::smartCut, 45},
        SmartCutCase{"InsideOneGroup", clipSpec(), 1.1f, 1.4f, CutMethod::reencode, 0},
        SmartCutCase{"WholeClip", clipSpec(), 0.0f, 3.0f, CutMethod::smartCut, 90},
        SmartCutCase{"FromTheStart", clipSpec(), 0.0f, 1.26f, CutMethod::smartCut, 30},
        SmartCutCase{"PastTheEnd", clipSpec(), 1.26f, 9.0f, CutMethod::smartCut, 45},
        SmartCutCase{"Matroska", with([](ClipSpec& s) { s.container = fixtures::Container::Mkv; }),
                     0.4f, 2.3f, CutMethod::smartCut, 45},
        SmartCutCase{"Turned", with([](ClipSpec& s) { s.rotationDegrees = 90; }), 0.4f, 2.3f,
                     CutMethod::smartCut, 45},
        SmartCutCase{"VariableFrameRate", with([](ClipSpec& s) { s.variableFrameRate = true; }),
                     0.4f, 2.3f, CutMethod::smartCut, 45},
        SmartCutCase{"OpenGroups", with([](ClipSpec& s) { s.openGop = true; }), 0.4f, 2.3f,
                     CutMethod::reencode, 0},
        SmartCutCase{"Hevc", with([](ClipSpec& s) { s.videoCodec = fixtures::VideoCodec::Hevc; }),
                     0.4f, 2.3f, CutMethod::smartCut, 45},
        // CRA key frames: the copy stops before the leading pictures of the last one inside.
        SmartCutCase{"HevcOpenGroups", with([](ClipSpec& s) {
                         s.videoCodec = fixtures::VideoCodec::Hevc;
                         s.openGop = true;
                     }),
                     0.4f, 2.3f, CutMethod::smartCut, 40}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SmartCutCancelTest, ACancelledSmartCutLeavesNothing) {
    fixtures::ScratchDir scratch;
    const std::string source = trimtesting::writeClip(scratch.file("clip.mp4"), clipSpec());
    const std::string output = scratch.file("cut.mp4");
    TrimOptions options;
    options.outputPath = output;
    options.log = [](const std::string&) {};
    std::promise<std::optional<media::MediaError>> done;
    auto session = trimClip(
        media::Asset::open(source), 0.4f, 2.3f,
        [&](const std::optional<media::MediaError>& error, const std::optional<std::string>&) {
            done.set_value(error);
        },
        options);
    ASSERT_TRUE(session);
    session->cancelExport();
    const std::optional<media::MediaError> error = done.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, media::MediaErrorCode::cancelled);
    session->waitUntilFinished();
    EXPECT_EQ(session->status(), media::ExportStatus::cancelled);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator()),
              1);  // the clip alone
}

}  // namespace
}  // namespace velora
