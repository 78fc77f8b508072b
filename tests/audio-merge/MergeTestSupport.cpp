/*
 * Gives each merge test an empty folder and turns an asynchronous merge into a call that returns
 * its outcome. SetUp points TMPDIR into that folder before a merge can run, and mergedVideoPath
 * names the output below it. mergeToEnd starts a merge and runs the main queue until the
 * completion stops it, gathering log lines under a mutex.
 */
#include "MergeTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

namespace tracksew_test {

Tracksew::LogSink LogLines::sink() {
    // The sink holds a pointer to this object, which must outlive every Tracksew that logs through
    // it.
    return [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    };
}

std::vector<std::string> LogLines::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

size_t LogLines::count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

void MergeTest::SetUp() {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are noise here
    const char* root = std::getenv("VELORA_TEST_TMP");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(root && *root ? root : ::testing::TempDir()) / "audio-merge" /
              (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "tmp");
    ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
}

std::filesystem::path MergeTest::mergedVideoPath() const {
    return folder_ / "tmp" / ("tracksew-" + std::to_string(::getuid())) / "merged-video.mp4";
}

MergeOutcome MergeTest::mergeToEnd(const Tracksew::Asset& video,
                                   const std::vector<Tracksew::Asset>& audios) {
    MergeOutcome outcome;
    Tracksew tracksew(TracksewMainQueue::executor(), log_.sink());
    tracksew.merge(
        video, audios,
        [&outcome](float fractionDone) {
            // A result already present means that this progress report came after the completion.
            outcome.progressAfterCompletion |= outcome.result.has_value();
            outcome.progress.push_back(fractionDone);
        },
        [&outcome](TracksewResult result) {
            outcome.result = std::move(result);
            TracksewMainQueue::stop();
        });
    // The callbacks refer to the local outcome, so this must not return before the completion has
    // run.
    TracksewMainQueue::run();
    return outcome;
}

}  // namespace tracksew_test
