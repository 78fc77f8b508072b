#pragma once
// `velora-cli curve INPUT (--preset NAME | --points "T:S,...") [-o OUTPUT] [--json]` and
// `velora-cli curves [--json]`.
#include <string>

namespace velora::cli {

struct CurveArguments {
    std::string input;
    std::string preset;  // a preset's name or title, or
    std::string points;  // "T:S,T:S,..." (T seconds of the source, S the speed)
    std::string output;  // the speed working file when empty
    bool json = false;
};

int runCurve(const CurveArguments& arguments);
int listCurves(bool json);

}  // namespace velora::cli
