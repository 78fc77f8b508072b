#pragma once
// Decodes the pictures of one composition track in timeline order, each with the composition
// time at which it shows, on a thread of its own. Frames wait in a small bounded queue (the
// decoder blocks when the encoder falls behind), so memory does not grow with the clip.
#include <atomic>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/Composition.h"
#include "media/ReversedPictureReader.h"
#include "media/StreamDecoder.h"

namespace media {

struct TimedFrame {
    FramePtr frame;
    Time time;  // composition time
};

class VideoFrameSource {
  public:
    static constexpr size_t kQueueCapacity = 4;

    // Reversed segments are read by `reversed`; without one they fail as unsupported.
    VideoFrameSource(const CompositionTrack& track, const std::atomic<bool>& cancelled,
                     std::shared_ptr<const ReversedPictureReader> reversed = nullptr);
    ~VideoFrameSource();

    void start();
    // The next frame, or nothing at the end (then see `error()`).
    std::optional<TimedFrame> next() { return queue_.pop(); }
    std::optional<MediaError> error() const;

  private:
    void run();
    bool playSegment(const CompositionSegment& segment);
    bool emit(FramePtr frame, Time time);

    const CompositionTrack& track_;
    const std::atomic<bool>& cancelled_;
    std::shared_ptr<const ReversedPictureReader> reversed_;
    BoundedQueue<TimedFrame> queue_{kQueueCapacity};
    std::thread thread_;
    mutable std::mutex errorMutex_;
    std::optional<MediaError> error_;
};

}  // namespace media
