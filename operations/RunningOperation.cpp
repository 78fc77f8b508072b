/*
 * Joins an operation's successive stages into one progress value and one cancel. The operation
 * hands over each stage as a pair of functions with its range of the whole, and the caller's side
 * copies them under the mutex but calls them outside it, since a stage may call back in here.
 */
#include "operations/RunningOperation.h"

#include <algorithm>

namespace velora {

void RunningOperation::cancel() {
    std::function<void()> stop;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        stop = stageCancel_;
    }
    // Outside the lock: a stage may report progress while it stops.
    if (stop) {
        stop();
    }
}

float RunningOperation::progress() const {
    std::function<float()> stage;
    float from = 0.0f;
    float to = 1.0f;
    {
        std::lock_guard lock(mutex_);
        stage = stageProgress_;
        from = from_;
        to = to_;
    }
    float whole = from;
    if (stage) {
        // A stage covering 0.5 to 0.9 that is half done gives 0.7.
        whole = from + (to - from) * std::clamp(stage(), 0.0f, 1.0f);
    }
    std::lock_guard lock(mutex_);
    // The highest value given so far is kept, so a new stage starting lower does not move the
    // progress back.
    reported_ = std::clamp(std::max(reported_, whole), 0.0f, 1.0f);
    return reported_;
}

void RunningOperation::follow(const std::shared_ptr<media::ExportSession>& session, float from,
                              float to) {
    std::weak_ptr<media::ExportSession> weak = session;
    follow(
        [weak] {
            // A session gone is a session finished.
            std::shared_ptr<media::ExportSession> stage = weak.lock();
            return stage ? stage->progress() : 1.0f;
        },
        [weak] {
            if (std::shared_ptr<media::ExportSession> stage = weak.lock()) {
                stage->cancelExport();
            }
        },
        from, to);
}

void RunningOperation::follow(std::function<float()> progress, std::function<void()> cancel,
                              float from, float to) {
    {
        std::lock_guard lock(mutex_);
        stageProgress_ = std::move(progress);
        stageCancel_ = std::move(cancel);
        from_ = from;
        to_ = std::max(from, to);
    }
    // Read after the stage is stored, so a cancel from another thread either finds the stage or is
    // seen here. Both can happen, so a stage's cancel function must bear being called twice.
    if (cancelled_) {
        std::function<void()> stop;
        {
            std::lock_guard lock(mutex_);
            stop = stageCancel_;
        }
        if (stop) {
            stop();
        }
    }
}

void RunningOperation::setProgress(float fraction) {
    std::lock_guard lock(mutex_);
    stageProgress_ = nullptr;
    stageCancel_ = nullptr;
    from_ = std::clamp(fraction, 0.0f, 1.0f);
    // With no stage set, progress() starts from this value alone.
    to_ = from_;
}

media::MediaError operationCancelledError() {
    return {media::MediaErrorCode::cancelled, "The operation was cancelled."};
}

}  // namespace velora
