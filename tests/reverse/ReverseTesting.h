#pragma once
// What the reverse tests share: a fresh folder per test that holds the clips and stands in for
// the temporary and data folders (so the working files land there), and a synchronous run of
// the reverse tool that gathers its result and log.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "operations/ReverseClip.h"
#include "tests/reverse/ClipGenerator.h"

namespace velora::testing {

struct ReverseRun {
    std::optional<media::MediaError> error;
    std::optional<std::string> url;
    ReverseStatistics statistics;
    std::vector<std::string> log;
};

class ReverseTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Writes a clip into the test's folder and gives its path.
    std::string makeClip(const std::string& name, const ClipSpec& spec);
    ReverseRun reverseClip(const std::string& path, ReverseClipOptions options = {});
    // Every file left in the temporary and documents folders, by name.
    std::vector<std::string> filesLeft() const;

    std::string root_;
};

}  // namespace velora::testing
