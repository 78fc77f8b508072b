#pragma once
// One input of `velora-cli merge`: "FILE[,start=S][,volume=V][,duration=D]" read into plain
// values. Any thread.
#include <optional>
#include <string>

namespace velora::cli {

struct MergeInput {
    std::string path;
    float volume = 1.0f;
    double startSeconds = 0.0;
    std::optional<double> durationSeconds;
};

// Nothing when an option is not one of the three or its value is not wholly a number.
std::optional<MergeInput> parseMergeInput(const std::string& argument);

}  // namespace velora::cli
