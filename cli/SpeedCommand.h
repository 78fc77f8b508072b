#pragma once
// `velora-cli speed FACTOR INPUT [--smooth] [--reencode] [-o OUTPUT] [--json]`.
#include <string>

namespace velora::cli {

struct SpeedArguments {
    double factor = 1.0;
    std::string input;
    std::string output;  // the speed working file when empty
    bool json = false;
    bool smooth = false;    // below 1×, pictures in between built from the motion
    bool reencode = false;  // every picture encoded again, never copied
};

int runSpeed(const SpeedArguments& arguments);

}  // namespace velora::cli
