// velora-cli killed in the middle of an export to a working path: the previous working file
// stays as it was, nothing half-written takes its place, and the temporary file the killed run
// left is swept by a later run once it is old. Interrupted (Ctrl+C, SIGTERM) instead, it cancels
// and leaves nothing at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

bool isTemporary(const fs::path& path) {
    return path.filename().string().find(".partial-") != std::string::npos;
}

// Every finished file under `folder`, by path, with its bytes.
std::map<std::string, std::string> finishedFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !isTemporary(entry.path())) {
            files[entry.path().string()] = bytesOf(entry.path().string());
        }
    }
    return files;
}

void makeOld(const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

struct Interruption {
    const char* tool;
    // The command line for a clip and a sound file; it writes a working file in Documents.
    std::vector<std::string> (*arguments)(const std::string& clip, const std::string& sound);
};

class InterruptedExport : public testing::TestWithParam<Interruption> {
  protected:
    static void SetUpTestSuite() {
        clipFolder = new ScratchDir;
        ClipSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.durationSeconds = 3.0;
        makeClip(clipFolder->file("clip.mp4"), spec);
        ClipSpec tone;
        tone.withVideo = false;
        tone.durationSeconds = 3.0;
        makeClip(clipFolder->file("tone.m4a"), tone);
    }
    static void TearDownTestSuite() { delete clipFolder; }

    CliCall call() const {
        return {GetParam().arguments(clipFolder->file("clip.mp4"), clipFolder->file("tone.m4a")),
                {{"XDG_DATA_HOME", scratch.file("data")}, {"TMPDIR", scratch.path()}},
                scratch.path()};
    }

    static ScratchDir* clipFolder;
    ScratchDir scratch;
};

ScratchDir* InterruptedExport::clipFolder = nullptr;

}  // namespace

TEST_P(InterruptedExport, KillingTheRunLeavesThePreviousWorkingFileAndNothingHalfWritten) {
    const std::string documents = scratch.file("data") + "/Velora/Documents";
    CliOutcome first = runBounded(VELORA_CLI, call(), std::chrono::seconds(120));
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    const fs::path working = first.out.substr(0, first.out.find('\n'));  // printed by the tool
    ASSERT_EQ(working.string().rfind(documents + "/", 0), 0u) << working;
    ASSERT_TRUE(fs::exists(working));
    const std::map<std::string, std::string> before = finishedFiles(documents);

    // Kill the second run once a temporary file in Documents has received some of a movie.
    const int pid = startDetached(VELORA_CLI, call());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        std::error_code code;
        for (const auto& entry : fs::recursive_directory_iterator(documents, code)) {
            writing = writing || (isTemporary(entry.path()) && fs::file_size(entry, code) > 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(writing) << "the export never started writing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export finished before it could be killed";

    // Every finished file is what it was, or (an earlier step of the killed run) a whole movie.
    EXPECT_EQ(bytesOf(working.string()), before.at(working.string()));
    for (const auto& [path, bytes] : finishedFiles(documents)) {
        if (!before.count(path) || before.at(path) != bytes) {
            EXPECT_NO_THROW(readVideoFrames(path)) << path << " is half-written";
        }
    }

    // A later run keeps a young temporary file (it might be another run's, under way) and files
    // of other names, and removes the old leftovers of its own naming.
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(documents)) {
        if (isTemporary(entry.path())) {
            left.push_back(entry.path());
            makeOld(entry.path());
        }
    }
    ASSERT_FALSE(left.empty());
    const fs::path young =
        working.parent_path() / ("." + working.filename().string() + ".partial-Young1");
    const fs::path foreign = working.parent_path() / "notes.partial-OldOne";
    std::ofstream(young) << "young";
    std::ofstream(foreign) << "not ours";
    makeOld(foreign);
    CliOutcome next = runBounded(VELORA_CLI, call(), std::chrono::seconds(120));
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    for (const fs::path& path : left) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_FALSE(readVideoFrames(working.string()).empty());
}

namespace {

const Interruption speedTool{"Speed", [](const std::string& clip, const std::string&) {
                                 return std::vector<std::string>{"speed", "0.25", clip};
                             }};
// Re-encoded: a smart cut of the whole clip copies it too fast to be caught writing.
const Interruption trimTool{"Trim", [](const std::string& clip, const std::string&) {
                                std::vector<std::string> words = trimWords(clip, "0", "3");
                                words.push_back("--reencode");
                                return words;
                            }};
const Interruption musicTool{"Music", [](const std::string& clip, const std::string& sound) {
                                 return std::vector<std::string>{"music", clip, "--track", sound};
                             }};
const Interruption filterTool{"Filter", [](const std::string& clip, const std::string&) {
                                  return std::vector<std::string>{"filter", "Noir", clip};
                              }};
const Interruption reverseTool{"Reverse", [](const std::string& clip, const std::string&) {
                                   return std::vector<std::string>{"reverse", clip};
                               }};

// A project of several edits beside the clip, rendered in one pass.
const Interruption renderTool{
    "Render", [](const std::string& clip, const std::string&) {
        const std::string project = (fs::path(clip).parent_path() / "stack.velora").string();
        std::ofstream(project) << R"({"velora": 1, "source": "clip.mp4", "edits": [)"
                               << R"({"speed": 0.5}, {"filter": "Noir"}, {"reverse": true}]})";
        return std::vector<std::string>{"render", project};
    }};

std::string toolName(const testing::TestParamInfo<Interruption>& test) {
    return test.param.tool;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Tools, InterruptedExport,
                         testing::Values(speedTool, trimTool, musicTool, filterTool, renderTool),
                         toolName);

namespace {

// Every file under `folder` but what the test itself keeps there.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code code;
    for (const auto& entry : fs::recursive_directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "stdout.txt" && name != "stderr.txt") {
            files.push_back(entry.path().string());
        }
    }
    return files;
}

class CancelledRun : public InterruptedExport {};

}  // namespace

// Ctrl+C or SIGTERM while a tool writes: velora-cli cancels, removes what the run wrote (result,
// intermediates and temporary files alike) and ends with 128 + the signal.
TEST_P(CancelledRun, ASignalCancelsTheRunAndLeavesNothingBehind) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        ASSERT_EQ(filesUnder(scratch.path()), std::vector<std::string>{});
        const int pid = startDetached(VELORA_CLI, call());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            std::error_code code;
            for (const auto& entry : fs::recursive_directory_iterator(scratch.path(), code)) {
                writing = writing || (isTemporary(entry.path()) && fs::file_size(entry, code) > 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(writing) << "the run never started writing";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of cancelling";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(filesUnder(scratch.path()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, CancelledRun,
                         testing::Values(speedTool, trimTool, reverseTool, musicTool, filterTool,
                                         renderTool),
                         toolName);
