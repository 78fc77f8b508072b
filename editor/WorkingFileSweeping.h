#pragma once
// Starts a sweep of the working files nothing can reach any more (see WorkingFileSweep.h) on a pool
// thread, so that no screen waits for it. Any thread.

#include <QUrl>

namespace velora::editor {

// Keeps `currentClip` (the clip an editor shows) whatever the sweep finds.
void sweepWorkingFilesInBackground(const QUrl& currentClip = {});

}  // namespace velora::editor
