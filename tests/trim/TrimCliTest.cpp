// velora-cli trim: the part of a clip between two times, into a chosen file or the working file;
// ranges without any of the clip refused with one line.

#include "TrimTesting.h"
#include "support/ClipReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velora {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TrimCliTest : public ::testing::Test {
  protected:
    CliRun run(const std::string& arguments) {
        const std::string out = scratch.file("stdout.txt");
        const std::string err = scratch.file("stderr.txt");
        const std::string command = "XDG_DATA_HOME='" + scratch.file("data") +
                                    "' '" VELORA_CLI "' " + arguments + " >'" + out + "' 2>'" +
                                    err + "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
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
    EXPECT_EQ(frames.front().index, 15);
    EXPECT_EQ(frames.back().index, 44);
    EXPECT_NEAR(frames.front().seconds, 0.0, 0.001);

    result = run("trim '" + clip + "' --start 1 --end 2");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, scratch.file("data") + "/Velora/Documents/output/1.mp4\n");
}

TEST_F(TrimCliTest, ARangeWithoutAnyOfTheClipIsRefused) {
    const std::string clip = trimtesting::writeClip(scratch.file("clip.mp4"), {});
    const std::string output = scratch.file("cut.mp4");
    CliRun result = run("trim '" + clip + "' --start 1.5 --end 0.5 -o '" + output + "'");
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.err,
              "velora-cli: The part to keep, from 1.5 to 0.5 seconds, holds nothing of the "
              "clip.\n");
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
}  // namespace velora
