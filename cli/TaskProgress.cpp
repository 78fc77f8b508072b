/*
 * Polls a task through callbacks, drawing its progress until it reports an end. followExport and
 * followOperation only adapt their task to the one loop in showProgressUntil, which turns an
 * interruption into a single cancel request and keeps polling until the task has ended.
 */
#include "cli/TaskProgress.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/Interruption.h"
#include "cli/ProgressBar.h"
#include "media/ExportSession.h"
#include "operations/RunningOperation.h"

namespace velora::cli {

void showProgressUntil(const std::string& label, const std::function<float()>& progress,
                       const std::function<bool()>& finished, const std::function<void()>& cancel,
                       const ProgressPause& pause) {
    ProgressBar bar(label);
    bool cancelled = false;
    while (!finished()) {
        if (!cancelled && interruptionSignal() != 0) {
            // Set once, so that later looks neither repeat the message and the cancel call nor
            // redraw the finished bar.
            cancelled = true;
            bar.finish();
            std::fprintf(stderr, "velora-cli: cancelling...\n");
            cancel();
        }
        if (!cancelled) {
            bar.update(progress());
        }
        constexpr std::chrono::milliseconds kLookEvery(100);
        if (pause) {
            pause(kLookEvery);
        } else {
            std::this_thread::sleep_for(kLookEvery);
        }
    }
    // The task can end between two looks, so its last value is drawn here; a cancelled run's bar
    // is already finished.
    if (!cancelled) {
        bar.update(progress());
        bar.finish();
    }
}

void followExport(const std::string& label, media::ExportSession& session) {
    showProgressUntil(
        label, [&] { return session.progress(); },
        [&] {
            // Whatever status is neither waiting nor exporting ends the loop.
            const media::ExportStatus status = session.status();
            return status != media::ExportStatus::waiting &&
                   status != media::ExportStatus::exporting;
        },
        [&] { session.cancelExport(); });
    session.waitUntilFinished();
}

void followOperation(const std::string& label, RunningOperation& running,
                     const std::function<bool()>& finished, const ProgressPause& pause) {
    showProgressUntil(
        label, [&] { return running.progress(); }, finished, [&] { running.cancel(); }, pause);
}

}  // namespace velora::cli
