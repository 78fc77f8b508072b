// Every tool of velora-cli, writing its working files on a read-only disk, a full disk, or where
// the working folder is a plain file: it fails with one line that says why, the current clip stays
// byte for byte, and nothing half-written is left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CliProcess.h"
#include "ScratchMount.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using namespace velora::fixtures;
using namespace velora::hostile;

namespace {

enum class Disk { readOnly, full, folderIsAFile };

struct DiskCase {
    const char* name;
    Disk disk;
    const char* reason;  // what the one-line message must say
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find("partial") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

class DiskTest : public testing::TestWithParam<DiskCase> {};

}  // namespace

TEST_P(DiskTest, EveryToolFailsCleanlyAndKeepsTheCurrentClip) {
    const DiskCase& diskCase = GetParam();
    ScratchDir scratch;
    const std::string root = scratch.file("disk");
    fs::create_directories(root);
    std::string whyNot;
    std::unique_ptr<ScratchMount> mount = ScratchMount::create(root, 4 << 20, &whyNot);
    if (!mount) {
        GTEST_SKIP() << whyNot;
    }
    ClipSpec tone;
    tone.withVideo = false;
    tone.durationSeconds = 1.0;
    const std::string sound = scratch.file("tone.m4a");
    makeClip(sound, tone);

    // The current clip is the last speed change, in its working folder, as in the editor; the
    // private temporary folder lies on the same disk.
    const std::string data = root + "/data";
    const std::string documents = data + "/Velora/Documents";
    const std::string temporary = root + "/tmp";
    fs::create_directories(temporary + "/velora-" + std::to_string(::getuid()));
    fs::permissions(temporary + "/velora-" + std::to_string(::getuid()), fs::perms::owner_all);
    std::string current = documents + "/SpeedVideo/SpeedVideo.m4v";
    if (diskCase.disk == Disk::folderIsAFile) {
        current = scratch.file("current.mp4");  // Documents itself is in the way
        fs::create_directories(data + "/Velora");
        std::ofstream(documents) << "a file where the Documents folder belongs";
    }
    fs::create_directories(fs::path(current).parent_path());
    makeClip(current, ClipSpec{});
    const std::string before = bytesOf(current);
    if (diskCase.disk == Disk::readOnly) {
        mount->makeReadOnly();
    } else if (diskCase.disk == Disk::full) {
        mount->fill();
    }

    const std::vector<std::pair<const char*, std::vector<std::string>>> tools = {
        {"speed", {"speed", "0.5", current}},
        {"reverse", {"reverse", current}},
        {"trim", trimWords(current, "0.5", "1.5")},
        {"filter", {"filter", "Noir", current}},
        {"music", {"music", current, "--track", sound}},
        {"merge", {"merge", current, sound}},
    };
    for (const auto& [tool, arguments] : tools) {
        SCOPED_TRACE(tool);
        CliCall call{arguments, {{"XDG_DATA_HOME", data}, {"TMPDIR", temporary}}, scratch.path()};
        const CliOutcome run = runBounded(VELORA_CLI, call, std::chrono::seconds(60));
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.signal, 0);
        EXPECT_EQ(bytesOf(current), before);
        EXPECT_EQ(leftovers(root), std::vector<std::string>{});
        std::cout << diskCase.name << " x " << tool << ": "
                  << (run.exitStatus == 0 ? "ok " + run.out : run.err);
        if (run.exitStatus == 0 && diskCase.disk == Disk::folderIsAFile) {
            // Reverse and merge write in the temporary folder, which is fine here.
            const std::string output = run.out.substr(0, run.out.size() - 1);
            EXPECT_FALSE(readVideoFrames(output).empty());
            continue;
        }
        EXPECT_NE(run.exitStatus, 0);
        EXPECT_TRUE(run.out.empty()) << run.out;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        // Tracksew, behind merge, says only that it has no temporary folder.
        const bool temporaryFolder =
            tool == std::string("merge") && diskCase.disk == Disk::readOnly;
        EXPECT_NE(run.err.find(temporaryFolder ? "temporary folder" : diskCase.reason),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("partial"), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DiskTest,
    testing::Values(DiskCase{"ReadOnly", Disk::readOnly, "may not write"},
                    DiskCase{"Full", Disk::full, "not enough space"},
                    DiskCase{"FolderIsAFile", Disk::folderIsAFile, "not a folder"}),
    [](const testing::TestParamInfo<DiskCase>& test) { return std::string(test.param.name); });

// Merge writes in its own temporary folder and copies the result to another disk when told to:
// there it appears whole, or not at all when the disk fills up.
TEST(DiskMove, AMergeResultCopiedToAnotherDiskIsWholeOrAbsent) {
    ScratchDir scratch;
    const std::string root = scratch.file("disk");
    fs::create_directories(root);
    std::string whyNot;
    std::unique_ptr<ScratchMount> mount = ScratchMount::create(root, 4 << 20, &whyNot);
    if (!mount) {
        GTEST_SKIP() << whyNot;
    }
    const std::string movie = scratch.file("movie.mp4");
    makeClip(movie, ClipSpec{});
    ClipSpec tone;
    tone.withVideo = false;
    tone.durationSeconds = 1.0;
    const std::string sound = scratch.file("tone.m4a");
    makeClip(sound, tone);
    auto merge = [&](const std::string& output) {
        CliCall call{{"merge", movie, sound, "-o", output},
                     {{"XDG_DATA_HOME", scratch.file("data")}, {"TMPDIR", scratch.path()}},
                     scratch.path()};
        return runBounded(VELORA_CLI, call, std::chrono::seconds(60));
    };

    const CliOutcome copied = merge(root + "/merged.mp4");
    ASSERT_EQ(copied.exitStatus, 0) << copied.err;
    EXPECT_EQ(readVideoFrames(root + "/merged.mp4").size(), 60u);

    mount->fill();
    const CliOutcome refused = merge(root + "/again.mp4");
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_NE(refused.err.find("not enough space"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(root + "/again.mp4"));
    EXPECT_EQ(leftovers(root), std::vector<std::string>{});
}
