#pragma once
// Puts decoded pictures in presentation order whatever order a decoder returns them in. A decoder
// reorders by the depth its stream declares; a stream that declares too little (or a decoder
// that guesses) hands some pictures back after later ones. The packets tell what can still come:
// a picture leaves once no packet sent to the decoder but not yet returned shows before it, and
// a packet sent after its own has shown later than every packet before (the next anchor picture:
// what is decoded after that shows after it too). So pictures leave sorted by time, no later
// than the next anchor is sent, without a fixed delay. Pictures without a timestamp take one from
// their neighbours; a picture that still arrives after a later one has left is kept, at that
// later one's time. Times are in the stream's ticks. One thread.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "media/FfmpegHandles.h"

namespace media {

struct ReorderedPicture {
    FramePtr frame;
    int64_t ticks = 0;
};

class PictureReorder {
  public:
    // Pictures held at most before the earliest one leaves anyway: deeper than any decoder's
    // reordering (H.264 and HEVC keep at most 16 pictures).
    static constexpr size_t kMaxHeldPictures = 17;
    // A packet that has not come out as a picture after this many later packets never will
    // (the decoder dropped it, or it held no picture).
    static constexpr int64_t kMaxPacketsInDecoder = 48;

    // `frameTicks`: the usual spacing of pictures, for pictures without a timestamp.
    explicit PictureReorder(int64_t frameTicks) : frameTicks_(frameTicks > 0 ? frameTicks : 1) {}

    // The decoder took a packet that shows at `ticks` (AV_NOPTS_VALUE when the container does not
    // say).
    void packetSent(int64_t ticks);
    // A picture out of the decoder, shown at `ticks` (AV_NOPTS_VALUE when it has no timestamp).
    void push(FramePtr frame, int64_t ticks);
    // The next picture in presentation order, once no earlier one can still come; `draining`
    // (the decoder has given everything) releases whatever is held.
    std::optional<ReorderedPicture> pop(bool draining);
    // Forgets everything (after a seek).
    void clear();

  private:
    struct Held {
        FramePtr frame;
        std::optional<int64_t> ticks;
        std::optional<int64_t> sequence;  // of its packet, when known
    };
    struct Pending {
        int64_t sequence;
        int64_t ticks;
    };
    // Gives times to pictures that came without one, from the pictures around them.
    void resolveMissingTimes(bool draining);
    bool mayStillComeBefore(const Held& picture) const;

    int64_t frameTicks_;
    std::deque<Held> held_;  // in the order the decoder returned them
    std::deque<Pending> pending_;
    int64_t sentPackets_ = 0;
    std::optional<Pending> latestShowing_;  // the packet showing latest so far
    std::optional<int64_t> lastArrival_;    // newest known time among returned pictures
    std::optional<int64_t> lastLeft_;       // time of the last picture given out
};

}  // namespace media
