#pragma once
// `velora-cli reverse INPUT [-o OUTPUT]`: the clip played backwards, picture and sound.
#include <string>

namespace velora::cli {

int runReverse(const std::string& input, const std::string& output);

}  // namespace velora::cli
