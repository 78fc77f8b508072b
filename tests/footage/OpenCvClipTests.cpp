// OpenCV's sample movie (opencv-doc's box.mp4): H.264 with B-pictures whose packets carry their
// decode times as presentation times, as OpenCV's writer makes them. Every tool keeps every
// picture ffmpeg decodes from it, each at its own time, over the clip's length.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "FootageClips.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using namespace velora::footage;

namespace {

const char* const kBoxClip = "/usr/share/doc/opencv-doc/opencv4/html/box.mp4.gz";

struct ToolRun {
    const char* name;
    std::vector<std::string> words;  // before the input
    double timeScale;
};

TEST(OpenCvClip, EveryToolKeepsEveryPictureOfTheWritersMovie) {
    if (!fs::exists(kBoxClip)) {
        GTEST_SKIP() << kBoxClip << " is not installed (opencv-doc)";
    }
    velora::fixtures::ScratchDir scratch;
    const std::string clip = scratch.file("box.mp4");
    runCommand(std::string("gzip -dc '") + kBoxClip + "' > '" + clip + "'");
    // What ffmpeg makes of the picture track, without its decoder's complaints (-v quiet).
    auto probe = [](const std::string& entry, const std::string& path) {
        return std::stod(
            runCommand("ffprobe -v quiet -select_streams v:0 -count_frames "
                       "-show_entries stream=" +
                       entry + " -of csv=p=0 '" + path + "'"));
    };
    const int decoded = static_cast<int>(probe("nb_read_frames", clip));
    const double seconds = probe("duration", clip);
    ASSERT_GT(decoded, 400);
    const std::vector<ToolRun> runs = {
        {"speed", {"speed", "0.5"}, 2},
        {"reverse", {"reverse"}, 1},
        {"filter", {"filter", "Noir"}, 1},
    };
    for (const ToolRun& run : runs) {
        const std::string folder = scratch.file(run.name);
        fs::create_directories(folder + "/tmp");
        const std::string output = folder + "/result.mp4";
        std::vector<std::string> words = run.words;
        words.insert(words.end(), {clip, "-o", output});
        const auto outcome = velora::hostile::runBounded(
            VELORA_CLI,
            {words, {{"XDG_DATA_HOME", folder + "/data"}, {"TMPDIR", folder + "/tmp"}}, folder},
            std::chrono::seconds(300));
        ASSERT_EQ(outcome.exitStatus, 0) << run.name << ": " << outcome.err;
        const std::vector<Picture> pictures = readPictures(output);
        EXPECT_EQ(static_cast<int>(pictures.size()), decoded) << run.name;
        // Each picture at a time of its own, spread evenly over the clip's length.
        int bunched = 0;
        for (size_t i = 1; i < pictures.size(); ++i) {
            bunched += pictures[i].seconds - pictures[i - 1].seconds < 0.5 / 30 * run.timeScale;
        }
        EXPECT_EQ(bunched, 0) << run.name;
        EXPECT_NEAR(probe("duration", output), seconds * run.timeScale, 0.1 * run.timeScale)
            << run.name;
    }
}

}  // namespace
