#pragma once
// Decodes the pictures one re-encoded stretch shows, on a thread of its own a few pictures ahead
// of the encoder that takes them, so that decoding the next picture overlaps encoding the last.
// Pictures before the stretch that no other picture refers to are passed over undecoded. The
// object itself: one thread (the encoder's).
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/StreamDecoder.h"
#include "media/smartcut/EdgeEncoder.h"

namespace media::smartcut {

class StretchDecoder {
  public:
    // Starts decoding the pictures shown in `stretch` with `threads` (0: libavcodec's own count);
    // nothing, with `error`, when the clip cannot be opened or read from there.
    static std::unique_ptr<StretchDecoder> start(const StretchSource& source, StretchTicks stretch,
                                                 MediaError* error, int threads = 0);
    // Stops the decoding thread, whatever it was doing.
    ~StretchDecoder();

    // The next picture, in presentation order; nothing after the last or on an error.
    std::optional<DecodedFrame> next();
    // Once next() gave nothing: why, when the decoder failed.
    const std::optional<MediaError>& error() const { return error_; }

  private:
    StretchDecoder(std::unique_ptr<StreamDecoder> decoder, StretchTicks stretch,
                   AVRational timeBase);
    void decode();

    // Two pictures ahead: enough to keep the encoder fed, little memory.
    static constexpr size_t kPicturesAhead = 2;

    std::unique_ptr<StreamDecoder> decoder_;
    const StretchTicks stretch_;
    const AVRational timeBase_;
    BoundedQueue<DecodedFrame> queue_{kPicturesAhead};
    std::optional<MediaError> error_;  // set by the decoding thread before it closes the queue
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace media::smartcut
