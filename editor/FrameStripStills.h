#pragma once
// Makes the trim strip's stills on a thread of its own, one job at a time, and hands each still to
// the GUI thread as soon as it is made: opening the trim panel never waits for a decode. A new job
// replaces the one under way, which stops after its current still. Created, given jobs and
// destroyed on the GUI thread.

#include "media/Asset.h"
#include "media/ImageGenerator.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velora::editor {

// `count` times that divide the clip evenly: the middle of each of `count` equal parts, so that
// the still under each part of the strip shows that part of the clip.
std::vector<media::Time> evenStillTimes(media::Time duration, int count);

class FrameStripStills {
  public:
    struct Job {
        std::shared_ptr<const media::Asset> asset;
        std::vector<media::Time> times;
        int maximumWidth = 0;  // pixels; 0 = natural size
        int maximumHeight = 0;
    };
    // GUI thread: the still for times[index], or nothing when it could not be made.
    using Delivery = std::function<void(size_t index, std::optional<media::StillImage> still)>;

    // No delivery arrives once this is destroyed.
    FrameStripStills() = default;
    ~FrameStripStills();
    FrameStripStills(const FrameStripStills&) = delete;
    FrameStripStills& operator=(const FrameStripStills&) = delete;

    // Starts `job`; the stills of an earlier job that have not arrived yet never will.
    void start(Job job, Delivery deliver);
    // Drops the job under way, if any.
    void cancel();

  private:
    void run();

    // The job whose stills the GUI thread still takes (0: none); read and written there only.
    std::shared_ptr<uint64_t> acceptedJob_ = std::make_shared<uint64_t>(0);
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    Delivery pendingDelivery_;
    uint64_t latestJob_ = 0;  // under mutex_
    bool stopping_ = false;   // under mutex_
    std::thread thread_;      // started with the first job
};

}  // namespace velora::editor
