/*
 * Passes a single turn along: a dying Turn calls release(), which starts the next waiter or frees
 * the lane.
 */
#include "ExportLane.h"

namespace tracksew {

ExportLane& ExportLane::shared() {
    static ExportLane lane;
    return lane;
}

void ExportLane::enqueue(Start start) {
    {
        std::lock_guard lock(mutex_);
        if (busy_) {
            waiting_.push_back(std::move(start));
            return;
        }
        busy_ = true;
    }
    // Runs outside the lock, because a Turn dropped inside start locks mutex_ again.
    start(std::make_shared<Turn>(*this));
}

void ExportLane::release() {
    Start next;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        // busy_ stays true here, so newcomers still queue.
        next = std::move(waiting_.front());
        waiting_.pop_front();
    }
    next(std::make_shared<Turn>(*this));
}

}  // namespace tracksew
