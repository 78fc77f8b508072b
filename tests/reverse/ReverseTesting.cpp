/*
 * Gives each test a folder of its own and runs the reverse task there to its end. SetUp points
 * TMPDIR and XDG_DATA_HOME into that folder before the test body runs, and makeClip writes clips
 * at its top. reverseClip starts the task, waits for it and returns outcome, statistics and log
 * together; filesLeft then lists what remains in the temporary and documents folders.
 */
#include "tests/reverse/ReverseTesting.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "operations/WorkingFiles.h"

extern "C" {
#include <libavutil/log.h>
}

namespace velora::testing {
namespace fs = std::filesystem;

void ReverseTest::SetUp() {
    av_log_set_level(AV_LOG_ERROR);
    const char* base = std::getenv("VELORA_TEST_TMP");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised names contain slashes, as in Clips/PictureContractTest, which would otherwise
    // nest folders.
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    // Not the temporary folder: each test points TMPDIR into its own folder.
    root_ = (base ? std::string(base) : std::string("/tmp/velora-tests")) + "/reverse/" + name;
    // Clears what an earlier run left, which filesLeft would otherwise count.
    fs::remove_all(root_);
    fs::create_directories(root_ + "/tmp");
    fs::create_directories(root_ + "/data");
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
}

std::string ReverseTest::makeClip(const std::string& name, const ClipSpec& spec) {
    std::string path = root_ + "/" + name;
    std::string failure = writeClip(path, spec);
    // Not an ASSERT, which needs a function returning void; the path is returned even after a
    // failure.
    EXPECT_EQ(failure, "") << "making " << name;
    return path;
}

ReverseRun ReverseTest::reverseClip(const std::string& path, ReverseClipOptions options) {
    // Shared with the callback, so the lines live as long as any copy of the settings does.
    auto log = std::make_shared<std::vector<std::string>>();
    options.settings.log = [log](const std::string& line) { log->push_back(line); };
    ReverseRun run;
    auto task = ReverseClipTask::start(
        path,
        [&run](const std::optional<media::MediaError>& error,
               const std::optional<std::string>& url) {
            run.error = error;
            run.url = url;
        },
        std::move(options));
    // The callback writes into the local run, so nothing may be read or returned before this wait
    // ends.
    task->waitUntilFinished();
    run.statistics = task->statistics();
    run.log = *log;
    return run;
}

std::vector<std::string> ReverseTest::filesLeft() const {
    std::vector<std::string> names;
    for (const std::string& folder : {privateTemporaryDirectory(), documentsDirectory()}) {
        // A folder that was never created counts as empty.
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                names.push_back(entry.path().filename().string());
            }
        }
    }
    return names;
}

}  // namespace velora::testing
