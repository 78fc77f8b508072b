#pragma once
// Blocking work (file copies) off the GUI thread, with the result handed back to the GUI thread.
// Call from the GUI thread.

#include "ui/MainQueue.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace velora::platform {

// Runs `work` on a pool thread, then `completion(result)` on the GUI thread, unless `context` has
// been destroyed by then (the work itself always runs to its end).
template <class Result>
void runInBackground(QObject* context, std::function<Result()> work,
                     std::function<void(Result)> completion) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), completion = std::move(completion)] {
            Result result = work();
            ui::runOnMain(guard, [completion, result] { completion(result); });
        });
}

}  // namespace velora::platform
