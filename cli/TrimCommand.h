#pragma once
// `velora-cli trim INPUT --start S --end E [-o OUTPUT] [--reencode]`: the part of a clip from START
// to END seconds, picture and sound, the range counted as the editor counts it (32-bit floats,
// milliseconds).
#include <string>

namespace velora::cli {

struct TrimArguments {
    float startSeconds = 0;
    float endSeconds = 0;
    std::string input;
    std::string output;     // empty: the trim working file
    bool reencode = false;  // every picture re-encoded, none copied
};

int runTrim(const TrimArguments& arguments);

}  // namespace velora::cli
