#pragma once
// A test with a folder of its own, used as TMPDIR too (so the merge output of concurrently
// running test processes never meets), and helpers to run merges to their end on the library's
// main queue.
#include <gtest/gtest.h>

#include <Tracksew/Tracksew.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tracksew_test {

// Log lines, gathered from whatever thread writes them.
class LogLines {
  public:
    Tracksew::LogSink sink();
    std::vector<std::string> lines() const;
    size_t count(const std::string& line) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct MergeOutcome {
    std::optional<TracksewResult> result;
    std::vector<float> progress;  // every value reported, in order
    bool progressAfterCompletion = false;
};

class MergeTest : public ::testing::Test {
  protected:
    void SetUp() override;

    std::filesystem::path file(const std::string& name) const { return folder_ / name; }
    // Where every merge writes its movie.
    std::filesystem::path mergedVideoPath() const;
    // Runs one merge with a fresh Tracksew (logging into `log_`) until its completion has run.
    MergeOutcome mergeToEnd(const Tracksew::Asset& video,
                            const std::vector<Tracksew::Asset>& audios);

    std::filesystem::path folder_;
    LogLines log_;
};

}  // namespace tracksew_test
