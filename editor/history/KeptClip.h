#pragma once
// One clip the edit history holds on to, as it was when the history took it. Plain data.

#include <cstdint>
#include <string>

namespace velora::editor::history {

struct KeptClip {
    std::string path;
    // What it counts against the history's disk budget: its size when the history owns the
    // file, nothing when it only refers to the session's original where it lies.
    std::uintmax_t bytes = 0;
    // A file of the history's own folder, removed when the history lets go of it. Otherwise the
    // session's original clip, which is never removed.
    bool owned = false;
};

}  // namespace velora::editor::history
