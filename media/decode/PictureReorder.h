#pragma once
// Puts decoded pictures in presentation order whatever order a decoder returns them in. A decoder
// reorders by the depth its stream declares; a stream that declares too little (or a decoder
// that guesses) hands some pictures back after later ones. The packets tell what can still come:
// a picture leaves once no packet sent to the decoder but not yet returned shows before it, and
// a packet sent after its own has shown later than every packet before (the next anchor picture:
// what is decoded after that shows after it too). So pictures leave sorted by time, no later
// than the next anchor is sent, without a fixed delay. Pictures without a timestamp take one from
// their neighbours; a picture that still arrives after a later one has left is kept, at that
// later one's time.
// Some writers (OpenCV's among them) store each packet's decode time as its presentation time: the
// packets' times never go backwards although the decoder reorders B-pictures. Once a picture comes
// back earlier than one before it from such packets, the decoder's order is the true one and the
// times are a lie of the file: pictures then leave as the decoder returns them, the n-th at the
// n-th packet time (what the packets' times do say is how long the pictures show in all).
// One damaged time (a picture 17 s after its neighbours) is mended from the pictures returned
// around it. Times are in the stream's ticks. One thread.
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
    // Whether `ticks`, between pictures at `before` and `after`, lies far from both of them
    // though they lie near each other: a damaged time rather than a reordered picture.
    static bool isSpike(int64_t before, int64_t ticks, int64_t after, int64_t frameTicks);

    // Forgets everything (after a seek); pictures without a time then count from `firstTicks`
    // when it is known where the next ones start.
    void clear(std::optional<int64_t> firstTicks = std::nullopt);

  private:
    struct Held {
        FramePtr frame;
        std::optional<int64_t> ticks;
        std::optional<int64_t> sequence;  // of its packet, when known
        std::optional<int64_t> slot;      // the packet time it takes if the times are decode times
    };
    struct Pending {
        int64_t sequence;
        int64_t ticks;
    };
    // Gives times to pictures that came without one, from the pictures around them.
    void resolveMissingTimes(bool draining);
    bool mayStillComeBefore(const Held& picture) const;
    // Whether a picture returned at `ticks` shows that the packets' times are decode times.
    bool revealsDecodeTimes(const Held& picture) const;

    // Gives the picture returned last a time between its neighbours' when its own is a spike
    // (the picture returned now shows at `arriving`).
    void mendSpike(int64_t arriving);
    // Gives `held` out, no earlier than the picture before it.
    ReorderedPicture leave(std::deque<Held>::iterator held);
    // The packet time the next picture the decoder returns takes if the times are decode times.
    std::optional<int64_t> nextSlot();

    int64_t frameTicks_;
    std::deque<Held> held_;  // in the order the decoder returned them
    std::deque<Pending> pending_;
    int64_t sentPackets_ = 0;
    std::optional<Pending> latestShowing_;    // the packet showing latest so far
    std::optional<int64_t> lastArrival_;      // newest known time among returned pictures
    std::optional<int64_t> previousArrival_;  // the one before it
    std::optional<int64_t> lastLeft_;         // time of the last picture given out
    // Packet times not yet taken by a returned picture, while every packet's time has followed
    // the one before (no B-picture shows earlier than its packet comes).
    std::deque<int64_t> slots_;
    bool packetsInOrder_ = true;  // for the stream's whole life, not reset by a seek
    bool decodeTimes_ = false;    // the file's times were found to be decode times
    std::optional<int64_t> lastSentTicks_;
};

}  // namespace media
