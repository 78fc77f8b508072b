#include "media/playback/CompositionPictures.h"

#include <algorithm>

#include "media/export/VideoFrameSource.h"

namespace media {

// Stopped when it goes.
struct CompositionPictures::Reading {
    std::atomic<bool> cancelled{false};
    std::shared_ptr<Composition> rest;
    Time origin;
    std::unique_ptr<VideoFrameSource> frames;
    ~Reading();
};

std::unique_ptr<CompositionPictures> CompositionPictures::open(
    std::shared_ptr<const Composition> composition,
    std::shared_ptr<const ReversedPictureReader> reversed, MediaError* error) {
    std::vector<const CompositionTrack*> tracks =
        composition ? composition->tracksWithMediaType(MediaType::video)
                    : std::vector<const CompositionTrack*>{};
    if (tracks.empty()) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, "The edit has no pictures to show."};
        }
        return nullptr;
    }
    const Transform shown = tracks.front()->preferredTransform;
    std::unique_ptr<CompositionPictures> pictures(
        new CompositionPictures(std::move(composition), std::move(reversed), shown));
    pictures->worker_.start();
    return pictures;
}

CompositionPictures::CompositionPictures(std::shared_ptr<const Composition> composition,
                                         std::shared_ptr<const ReversedPictureReader> reversed,
                                         const Transform& shown)
    : PictureSource(worker_),
      composition_(std::move(composition)),
      reversed_(std::move(reversed)),
      converter_(shown) {}

CompositionPictures::~CompositionPictures() = default;

CompositionPictures::Reading::~Reading() {
    cancelled = true;
    frames.reset();  // joins its thread before the composition it reads goes
}

std::optional<MediaError> CompositionPictures::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void CompositionPictures::position(const SeekRequest& request) {
    reading_.reset();
    landing_ = true;
    lastSkipped_.reset();
    const Time duration = composition_->duration();
    if (duration <= kCMTimeZero) {
        return;
    }
    // At (or past) the end the last picture stays on show: read the end's last moment.
    const Time lastMoment = duration - Time(1, 1000);
    auto reading = std::make_unique<Reading>();
    reading->origin = std::clamp(request.target, kCMTimeZero, std::max(kCMTimeZero, lastMoment));
    reading->rest = composition_->clippedTo({reading->origin, duration - reading->origin});
    std::vector<CompositionTrack*> tracks = reading->rest->tracksWithMediaType(MediaType::video);
    if (tracks.empty()) {
        return;
    }
    reading->frames =
        std::make_unique<VideoFrameSource>(*tracks.front(), reading->cancelled, reversed_);
    reading->frames->start();
    reading_ = std::move(reading);
}

DecodeStep CompositionPictures::decodeNext(const SeekRequest& request) {
    if (!reading_) {
        return DecodeStep::endOfStream;
    }
    std::optional<TimedFrame> frame = reading_->frames->next();
    if (!frame) {
        if (std::optional<MediaError> failure = reading_->frames->error()) {
            std::lock_guard lock(mutex_);
            error_ = failure;
        }
        if (lastSkipped_) {
            const FramePtr last = std::move(lastSkipped_);
            if (!worker_.push(delivery_.make(converter_, *last, lastSkippedTime_,
                                             request.generation, std::nullopt),
                              request.generation)) {
                return DecodeStep::superseded;
            }
        }
        return DecodeStep::endOfStream;
    }
    const Time time = reading_->origin + frame->time;
    std::optional<Time> landing;
    if (landing_) {
        landing_ = false;
        landing = request.target;  // the first picture is the one shown at the target
    } else if (delivery_.isLate(time)) {
        delivery_.countSkipped();
        lastSkipped_ = std::move(frame->frame);
        lastSkippedTime_ = time;
        return worker_.isSuperseded(request.generation) ? DecodeStep::superseded : DecodeStep::more;
    }
    lastSkipped_.reset();
    return worker_.push(
               delivery_.make(converter_, *frame->frame, time, request.generation, landing),
               request.generation)
               ? DecodeStep::more
               : DecodeStep::superseded;
}

}  // namespace media
