#pragma once
// `velora-cli speed FACTOR INPUT [-o OUTPUT] [--json]`.
#include <string>

namespace velora::cli {

struct SpeedArguments {
    double factor = 1.0;
    std::string input;
    std::string output;  // the speed working file when empty
    bool json = false;
};

int runSpeed(const SpeedArguments& arguments);

}  // namespace velora::cli
