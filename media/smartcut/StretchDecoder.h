#pragma once
// Decodes the pictures that re-encoded stretches show, one stretch after the other, on a thread of
// its own a few pictures ahead of the encoder that takes them, so that decoding the next picture
// (and the next stretch's lead-in) overlaps encoding the last. Pictures before a stretch that no
// other picture refers to are passed over undecoded. The object itself: one thread (the
// encoder's).
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "media/BoundedQueue.h"
#include "media/StreamDecoder.h"
#include "media/smartcut/EdgeEncoder.h"

namespace media::smartcut {

struct StretchPicture {
    DecodedFrame decoded;
    size_t stretch = 0;  // which of the stretches it belongs to
};

class StretchDecoder {
  public:
    // Starts decoding the pictures shown in each of `stretches` (in the order of their times, not
    // overlapping); nothing, with `error`, when the clip cannot be opened or read from the first.
    static std::unique_ptr<StretchDecoder> start(const StretchSource& source,
                                                 std::vector<StretchTicks> stretches,
                                                 MediaError* error);
    // Stops the decoding thread, whatever it was doing.
    ~StretchDecoder();

    // The next picture: the stretches' in turn, each's in presentation order; nothing after the
    // last or on an error.
    std::optional<StretchPicture> next();
    // Once next() gave nothing: why, when the decoder failed.
    const std::optional<MediaError>& error() const { return error_; }

  private:
    StretchDecoder(std::unique_ptr<StreamDecoder> decoder, const StretchSource& source,
                   std::vector<StretchTicks> stretches);
    // Positions the decoder for stretch `index`; false when the clip cannot be read from there.
    bool seekTo(size_t index);
    void decode();

    // Two pictures ahead: enough to keep the encoder fed, little memory.
    static constexpr size_t kPicturesAhead = 2;

    std::unique_ptr<StreamDecoder> decoder_;
    const SourceScan& scan_;
    const std::optional<PictureCodec> codec_;
    const int lengthSize_;
    const std::vector<StretchTicks> stretches_;
    int64_t shownFrom_ = 0;  // the stretch being decoded starts there (the decoding thread's)
    BoundedQueue<StretchPicture> queue_{kPicturesAhead};
    std::optional<MediaError> error_;  // set by the decoding thread before it closes the queue
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace media::smartcut
