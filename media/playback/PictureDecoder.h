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
#include "media/playback/UprightRgbaConverter.h"

namespace media {

struct Picture {
    RgbaImage image;
    Time time;  // presentation time
    uint64_t generation = 0;
    // Set on the picture a seek landed on: the time playback goes on from (the requested time
    // for an exact seek, the picture's own time for one that took a picture within tolerance).
    std::optional<Time> landing;
};

// Changes a picture in place (or replaces it) just before it is queued. Runs on the decoder's
// thread, once per queued picture.
using PictureProcessor = std::function<void(RgbaImage& picture, Time time)>;

class PictureDecoder : private DecodeWorker<Picture>::Steps {
  public:
    static constexpr size_t kQueueCapacity = 6;

    // Starts decoding `track` of the file from its beginning; nothing (and `error` filled) when
    // the track cannot be decoded.
    static std::unique_ptr<PictureDecoder> open(const std::string& path, const AssetTrack& track,
                                                MediaError* error = nullptr);
    ~PictureDecoder() override = default;

    uint64_t seek(Time target, Time toleranceBefore, Time toleranceAfter) {
        return worker_.seek(target, toleranceBefore, toleranceAfter);
    }
    // The box pictures are fitted into from the next one on; empty for the natural size.
    void setFitBox(Size box);
    void setProcessor(PictureProcessor processor);
    // Where the presenter's clock stands while playing; nothing while paused (no skipping).
    void setPresentationClock(std::optional<Time> now);
    // Pictures skipped for being late since the decoder was opened.
    int skippedPictureCount() const { return skippedPictures_.load(); }

    template <typename Predicate>
    std::optional<Picture> popIf(Predicate accept) {
        return worker_.popIf(accept);
    }
    // True once every picture of `generation` has been queued and taken.
    bool isDrained(uint64_t generation) const {
        return worker_.isFinished(generation) && worker_.queueEmpty();
    }
    // The decoding error that ended the stream early, if any.
    std::optional<MediaError> error() const;

  private:
    PictureDecoder(std::unique_ptr<StreamDecoder> decoder, const Transform& shown);
    void position(const SeekRequest& request) override;
    DecodeStep decodeNext(const SeekRequest& request) override;
    bool queuePicture(const AVFrame& frame, Time time, const SeekRequest& request,
                      std::optional<Time> landing);
    bool canReachByDecodingOn(Time target) const;
    bool isLate(Time time) const;

    // Decoder thread state.
    std::unique_ptr<StreamDecoder> decoder_;
    UprightRgbaConverter converter_;
    std::optional<DecodedFrame> lastDecoded_;  // the newest frame out of the decoder
    bool lastDecodedQueued_ = false;
    bool landing_ = false;  // the request's picture is still to be found

    // Shared with the callers.
    std::atomic<double> fitWidth_{0};
    std::atomic<double> fitHeight_{0};
    static constexpr int64_t kNotPlaying = INT64_MIN;
    std::atomic<int64_t> clockMicroseconds_{kNotPlaying};
    std::atomic<int> skippedPictures_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<const PictureProcessor> processor_;
    std::optional<MediaError> error_;

    DecodeWorker<Picture> worker_{*this, kQueueCapacity};  // last: its thread ends first
};

}  // namespace media
