#pragma once
// Decodes the picture track of a movie on a thread of its own into upright RGBA pictures sized
// for the screen, runs the optional per-picture processor on them there, and queues them for
// the presenter. A seek lands on the exact picture shown at the requested time (decoding on
// from the key frame before it), or on any picture within the request's tolerances.
// Queue policy: at most kQueueCapacity pictures wait; the thread waits while the queue is full;
// a seek empties it. While playing, pictures already late for the presenter's clock are decoded
// (later ones need them) but not converted or queued, so a slow machine drops pictures instead
// of falling further behind; the last picture of the stream is always queued. Public members:
// any thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "media/playback/DecodeWorker.h"
#include "media/playback/PictureDelivery.h"
#include "media/playback/PictureSource.h"
#include "media/playback/UprightRgbaConverter.h"

namespace media {

class PictureDecoder final : public PictureSource, private DecodeWorker<Picture>::Steps {
  public:
    static constexpr size_t kQueueCapacity = 6;

    // Decodes `track` of the file from its beginning (from start() on); nothing (and `error`
    // filled) when the track cannot be decoded.
    static std::unique_ptr<PictureDecoder> open(const std::string& path, const AssetTrack& track,
                                                MediaError* error = nullptr);
    ~PictureDecoder() override = default;

    // The decoding error that ended the stream early, if any.
    std::optional<MediaError> error() const;

  private:
    PictureDecoder(std::unique_ptr<StreamDecoder> decoder, const Transform& shown);
    void position(const SeekRequest& request) override;
    DecodeStep decodeNext(const SeekRequest& request) override;
    bool queuePicture(const AVFrame& frame, Time time, const SeekRequest& request,
                      std::optional<Time> landing);
    bool canReachByDecodingOn(Time target) const;

    // Decoder thread state.
    std::unique_ptr<StreamDecoder> decoder_;
    UprightRgbaConverter converter_;
    std::optional<DecodedFrame> lastDecoded_;  // the newest frame out of the decoder
    bool lastDecodedQueued_ = false;
    bool landing_ = false;  // the request's picture is still to be found

    // Shared with the callers.
    mutable std::mutex mutex_;
    std::optional<MediaError> error_;

    DecodeWorker<Picture> worker_{*this, kQueueCapacity};  // last: its thread ends first
};

}  // namespace media
