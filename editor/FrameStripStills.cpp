/*
 * Two job numbers divide the work of stopping. The worker compares its job with latestJob_, under
 * the mutex, and gives up decoding once a newer number exists; the GUI thread compares each
 * arriving still with acceptedJob_ and drops those of a replaced job. A job passes through
 * pending_, which holds just one, so a job not yet taken is overwritten by the next.
 */
#include "editor/FrameStripStills.h"

#include "ui/MainQueue.h"

namespace velora::editor {

std::vector<media::Time> evenStillTimes(media::Time duration, int count) {
    std::vector<media::Time> times;
    if (count <= 0 || !duration.isValid()) {
        return times;
    }
    for (int k = 0; k < count; ++k) {
        // Six stills of a 12 s clip fall at 1/12, 3/12 and so on to 11/12 of it: 1, 3, 5, 7, 9 and
        // 11 s.
        times.push_back(media::multiplyByRatio(duration, 2 * k + 1, 2 * int64_t{count}));
    }
    return times;
}

// Job numbers start at 1, so 0 matches no still already queued; those closures share acceptedJob_
// and may run after this object is gone. The join waits for a still being decoded.
FrameStripStills::~FrameStripStills() {
    *acceptedJob_ = 0;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        ++latestJob_;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FrameStripStills::start(Job job, Delivery deliver) {
    uint64_t number = 0;
    {
        const std::lock_guard lock(mutex_);
        number = ++latestJob_;
        pending_ = std::move(job);
        pendingDelivery_ = std::move(deliver);
    }
    *acceptedJob_ = number;
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void FrameStripStills::cancel() {
    {
        const std::lock_guard lock(mutex_);
        ++latestJob_;
        pending_.reset();
        pendingDelivery_ = nullptr;
    }
    *acceptedJob_ = 0;
}

void FrameStripStills::run() {
    for (;;) {
        Job job;
        Delivery deliver;
        uint64_t number = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) {
                return;
            }
            job = std::move(*pending_);
            pending_.reset();
            deliver = std::move(pendingDelivery_);
            // Read under the same lock that empties pending_, so the number belongs to the job
            // just taken.
            number = latestJob_;
        }
        const auto isCurrent = [this, number] {
            const std::lock_guard lock(mutex_);
            return number == latestJob_;
        };
        media::ImageGenerator generator(job.asset);
        generator.appliesPreferredTrackTransform = true;
        generator.maximumWidth = job.maximumWidth;
        generator.maximumHeight = job.maximumHeight;
        for (size_t index = 0; index < job.times.size() && isCurrent(); ++index) {
            std::optional<media::StillImage> still = generator.copyImageAtTime(job.times[index]);
            // Checked again on the GUI thread: a job replaced meanwhile delivers nothing more.
            ui::runOnMain([accepted = acceptedJob_, number, index, deliver,
                           still = std::move(still)]() mutable {
                if (*accepted == number) {
                    deliver(index, std::move(still));
                }
            });
        }
    }
}

}  // namespace velora::editor
