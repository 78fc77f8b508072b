#pragma once
// The one place where work from other threads (media-layer completions) hops onto the GUI thread,
// and where screens schedule later work on it.

#include <QObject>
#include <QPointer>

#include <functional>

namespace velora::ui {

// Any thread: runs `task` on the GUI thread, later (never inside this call, even when called on
// the GUI thread). Needs the QApplication to exist until the task has been delivered.
void runOnMain(std::function<void()> task);

// Any thread: as above, but `task` runs only if `context` still lives when the GUI thread gets to
// it. Make the QPointer on the GUI thread while the object surely lives (for instance when the
// work starts) and hand it to the worker; a screen destroyed in between never sees the call.
template <class T>
void runOnMain(QPointer<T> context, std::function<void()> task) {
    runOnMain([context = std::move(context), task = std::move(task)] {
        if (context) {
            task();
        }
    });
}

// GUI thread: runs `task` after `delayMs` milliseconds unless `context` is destroyed first.
void runAfter(int delayMs, QObject* context, std::function<void()> task);

// True on the thread that runs the QApplication's event loop.
bool isMainThread();

}  // namespace velora::ui
