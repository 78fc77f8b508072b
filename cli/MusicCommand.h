#pragma once
// `velora-cli music INPUT --track FILE_OR_TITLE [-o OUTPUT] [--json]`: the clip's picture with the
// music under it in place of its own sound, looped or cut to the picture's length.
#include <string>

namespace velora::cli {

struct MusicArguments {
    std::string input;
    std::string track;   // a sound file, or the title of a catalogue track
    std::string output;  // the music working file when empty
    bool json = false;
};

int runMusic(const MusicArguments& arguments);

}  // namespace velora::cli
