/*
 * Splits one job into bands over a fixed set of lanes. run() publishes the band under mutex_ with
 * a new generation number, wakes the helpers, does lane 0 itself and waits until pending_ falls to
 * zero.
 */
#include "media/threads/BandWorkers.h"

#include <algorithm>

#include "media/threads/UsableCores.h"

namespace media {

BandWorkers::BandWorkers(int lanes)
    : lanes_(std::clamp(lanes > 0 ? lanes : usableCores(), 1, 16)) {}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

void BandWorkers::run(int count, const std::function<void(int lane)>& band) {
    // A count of zero or less still runs band 0.
    count = std::clamp(count, 1, lanes_);
    if (count == 1) {
        band(0);
        return;
    }
    std::lock_guard turn(runMutex_);
    while (static_cast<int>(helpers_.size()) < lanes_ - 1) {
        const int lane = static_cast<int>(helpers_.size()) + 1;
        helpers_.emplace_back([this, lane] { help(lane); });
    }
    {
        std::lock_guard lock(mutex_);
        band_ = &band;
        count_ = count;
        // With 8 lanes and a count of 3, lanes 1 and 2 are awaited; lanes 3 to 7 go back to sleep.
        pending_ = count - 1;
        failure_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    // Held back, not thrown at once: the helpers still use the caller's band until pending_ is
    // zero.
    std::exception_ptr ownFailure;
    try {
        band(0);
    } catch (...) {
        ownFailure = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    band_ = nullptr;
    if (ownFailure) {
        std::rethrow_exception(ownFailure);
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void BandWorkers::help(int lane) {
    long seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
            return;
        }
        // Remembering the generation keeps a helper from running one job twice, and lets one that
        // starts late still see the job.
        seen = generation_;
        if (lane >= count_) {
            continue;  // this picture has fewer bands than there are lanes
        }
        const std::function<void(int)>* band = band_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*band)(lane);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) {
            failure_ = failure;
        }
        if (--pending_ == 0) {
            done_.notify_one();
        }
    }
}

}  // namespace media
