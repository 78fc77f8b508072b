// velora-cli killed in the middle of an export to a working path: the previous working file
// stays as it was, nothing half-written takes its place, and the temporary file the killed run
// left is swept by a later run once it is old.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CliProcess.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using namespace velora::fixtures;
using namespace velora::hostile;

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Temporary files beside `destination`, as the exporter names them.
std::vector<fs::path> temporariesOf(const fs::path& destination) {
    std::vector<fs::path> found;
    const std::string prefix = "." + destination.filename().string() + ".partial-";
    for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

void makeOld(const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

}  // namespace

TEST(InterruptedExport, KillingTheRunKeepsThePreviousWorkingFileAndTheLeftoverIsSweptLater) {
    ScratchDir scratch;
    ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.durationSeconds = 3.0;
    const std::string clip = scratch.file("clip.mp4");
    makeClip(clip, spec);
    CliCall call{{"speed", "0.25", clip},
                 {{"XDG_DATA_HOME", scratch.file("data")}, {"TMPDIR", scratch.path()}},
                 scratch.path()};
    const fs::path working = scratch.file("data") + "/Velora/Documents/SpeedVideo/SpeedVideo.m4v";

    CliOutcome first = runBounded(VELORA_CLI, call, std::chrono::seconds(120));
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    const std::string previous = bytesOf(working);
    ASSERT_FALSE(previous.empty());

    // Kill the second run once its temporary file has received some of the movie.
    const int pid = startDetached(VELORA_CLI, call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        for (const fs::path& temporary : temporariesOf(working)) {
            std::error_code code;
            writing = writing || fs::file_size(temporary, code) > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(writing) << "the export never started writing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export finished before it could be killed";

    EXPECT_EQ(bytesOf(working), previous) << "the working file changed under a killed export";
    const std::vector<fs::path> left = temporariesOf(working);
    ASSERT_EQ(left.size(), 1u);

    // A later run keeps a young temporary file (it might be another run's, under way) and files
    // of other names, and removes the old leftover of its own naming.
    const fs::path young = working.parent_path() / ".SpeedVideo.m4v.partial-Young1";
    const fs::path foreign = working.parent_path() / "SpeedVideo.m4v.partial-OldOne";
    std::ofstream(young) << "young";
    std::ofstream(foreign) << "not ours";
    makeOld(left.front());
    makeOld(foreign);
    CliOutcome next = runBounded(VELORA_CLI, call, std::chrono::seconds(120));
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    EXPECT_FALSE(fs::exists(left.front()));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(foreign));
    const std::vector<DecodedFrame> frames = readVideoFrames(working.string());
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(frames.back().seconds, 12.0, 0.3);  // 3 s at a quarter of the speed
}
