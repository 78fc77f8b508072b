// velora-cli trim: the part of a clip between two times, into a chosen file or the working file;
// ranges without any of the clip refused with one line.

#include "TrimTesting.h"
#include "support/CliRun.h"
#include "support/ClipReader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velora {
namespace {

namespace fs = std::filesystem;

using clitesting::CliRun;

// Each test writes a clip into the scratch folder, runs the command-line program on it through
// run(), then judges the exit status, the printed text and the file on disk.
class TrimCliTest : public ::testing::Test {
  protected:
    CliRun run(const std::string& arguments) {
        return clitesting::runCli(VELORA_CLI, scratch, arguments);
    }

    fixtures::ScratchDir scratch;
};

TEST_F(TrimCliTest, TrimsIntoTheGivenFileOrTheWorkingFile) {
    const std::string clip = trimtesting::writeClip(scratch.file("clip.mp4"), {});
    const std::string output = scratch.file("cut.mp4");
    CliRun result = run("trim '" + clip + "' --start 0.5 --end 1.5 -o '" + output + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, output + "\n");
    std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(output);
    ASSERT_EQ(frames.size(), 30u);
    // At 30 frames a second, 0.5 s is frame 15 and 1.5 s is frame 45; the end is exclusive, so
    // frames 15 to 44 remain, 30 in all.
    EXPECT_EQ(frames.front().index, 15);
    EXPECT_EQ(frames.back().index, 44);
    EXPECT_NEAR(frames.front().seconds, 0.0, 0.001);

    // Without -o the result goes to the working file, expected below the scratch folder that run()
    // passes along.
    result = run("trim '" + clip + "' --start 1 --end 2");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, scratch.file("data") + "/Velora/Documents/output/1.mp4\n");
}

TEST_F(TrimCliTest, ARangeWithoutAnyOfTheClipIsRefused) {
    const std::string clip = trimtesting::writeClip(scratch.file("clip.mp4"), {});
    const std::string output = scratch.file("cut.mp4");
    // The times as they were typed, though the range carries them as floats (0.2 is not one).
    for (const auto& [start, end] : {std::pair{"1.5", "0.5"}, std::pair{"0.2", "0.1"}}) {
        CliRun result =
            run("trim '" + clip + "' --start " + start + " --end " + end + " -o '" + output + "'");
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.err, std::string("velora-cli: The part to keep, from ") + start + " to " +
                                  end + " seconds, holds nothing of the clip.\n");
        EXPECT_FALSE(fs::exists(output));
    }
}

}  // namespace
}  // namespace velora
