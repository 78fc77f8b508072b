#pragma once
// The pictures of one composition track at the output times asked for, in order: where a source
// picture falls on an output time it is handed on as it is; between two source pictures a picture
// is built from the motion between them (smooth slow motion, speed curves). After the last source
// picture it is repeated. Runs on a thread of its own; the motion of the next pair is estimated on
// another while the current pair's pictures are built, and building shares both cores. Memory is
// a few pictures whatever the track's length: every queue is bounded.
#include <atomic>
#include <functional>
#include <thread>

#include "media/export/VideoFrameSource.h"

namespace media {

// The output times wanted, one per call, increasing; nothing once there are no more.
using OutputTimes = std::function<std::optional<Time>()>;

// start, start + step, start + 2 × step, … up to (not including) `end`: from the first
// picture's time, so that the built pictures keep their place against the sound (a transport
// stream's pictures start after its sound).
OutputTimes uniformOutputTimes(Time step, Time end, Time start = kCMTimeZero);

class InterpolatedFrameSource {
  public:
    static constexpr size_t kQueueCapacity = 3;

    // With a working box (a preview's), the source pictures are scaled down to fit it before
    // anything is built from them, and the pictures come at that size.
    InterpolatedFrameSource(const CompositionTrack& track, OutputTimes times,
                            const std::atomic<bool>& cancelled,
                            std::shared_ptr<const ReversedPictureReader> reversed = nullptr,
                            Size workingBox = {});
    ~InterpolatedFrameSource();

    void start();
    // The next picture, or nothing at the end (then see `error()`).
    std::optional<TimedFrame> next() { return queue_.pop(); }
    std::optional<MediaError> error() const;

  private:
    void run();
    void fail(MediaError error);

    VideoFrameSource source_;
    OutputTimes times_;
    const std::atomic<bool>& cancelled_;
    Size workingBox_;
    BoundedQueue<TimedFrame> queue_{kQueueCapacity};
    std::thread thread_;
    mutable std::mutex errorMutex_;
    std::optional<MediaError> error_;
};

}  // namespace media
