#pragma once
// Runs a PictureConverter (format conversion and the per-picture handler) on a thread of its
// own, beside the encoder: pictures go in as they are decoded and come back converted, in the
// same order. Both sides are bounded: at most `depth` pictures are in flight, and the caller
// takes the oldest back before it hands over another, so memory does not grow with the clip.
// One caller thread.
#include <memory>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/export/PictureConverter.h"

namespace media {

class PictureStage {
  public:
    struct Picture {
        FramePtr source;     // the decoded picture; released once converted
        FramePtr converted;  // the encoder's picture (a recycled one, or empty)
        Time time;
        Time duration;
        bool converterFailed = false;
    };

    PictureStage(std::unique_ptr<PictureConverter> converter, size_t depth);
    ~PictureStage();

    bool isFull() const { return inFlight_ >= depth_; }
    bool isEmpty() const { return inFlight_ == 0; }
    // Hands a picture over; the caller keeps the stage from filling (take the oldest first).
    void submit(Picture picture);
    // The oldest picture handed over, converted; waits for it. Call only when not empty.
    Picture takeOldest();

  private:
    void run();

    std::unique_ptr<PictureConverter> converter_;
    size_t depth_;
    size_t inFlight_ = 0;
    BoundedQueue<Picture> waiting_;
    BoundedQueue<Picture> done_;
    std::thread thread_;
};

}  // namespace media
