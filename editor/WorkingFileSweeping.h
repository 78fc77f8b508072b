#pragma once
// Starts a sweep of the working files nothing can reach any more (see WorkingFileSweep.h) on a pool
// thread, so that no screen waits for it. Any thread.

#include <string>
#include <vector>

namespace velora::editor {

// Keeps the files in `keep` (the clip an editor shows, the renders its undo and redo reach)
// whatever the sweep finds.
void sweepWorkingFilesInBackground(const std::vector<std::string>& keep = {});

}  // namespace velora::editor
