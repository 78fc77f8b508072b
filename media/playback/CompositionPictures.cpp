/*
 * Turns each seek into a reading of the composition and feeds its pictures to the queue.
 * position() drops the previous reading, clips the composition from an origin at or before the
 * target, and starts one of two frame sources over the clip. decodeNext() then takes one frame per
 * call, adds the origin back to its time, and either queues it or sets it aside as late. Only the
 * error sits behind the mutex, since other threads may ask for it.
 */
#include "media/playback/CompositionPictures.h"

#include <algorithm>

#include "media/export/InterpolatedFrameSource.h"
#include "media/export/VideoFrameSource.h"

namespace media {

// Stopped when it goes.
struct CompositionPictures::Reading {
    std::atomic<bool> cancelled{false};
    // Owns the tracks the sources read, so it has to outlive them.
    std::shared_ptr<Composition> rest;
    Time origin;
    // One of the two: the track's own pictures, or the built ones.
    std::unique_ptr<VideoFrameSource> frames;
    std::unique_ptr<InterpolatedFrameSource> built;
    ~Reading();

    std::optional<TimedFrame> next() { return built ? built->next() : frames->next(); }
    std::optional<MediaError> error() const { return built ? built->error() : frames->error(); }
};

namespace {

// A time early enough before `time` that the source picture shown at `time` is read with its
// own time (one and a half source pictures back), not held at the start of what is read: the
// pictures built around it need its true place.
Time readingStartBefore(const CompositionTrack& track, Time time) {
    // When no segment with pictures covers `time`, there is no source time to step back from and
    // `time` itself is returned.
    for (const CompositionSegment& segment : track.segments()) {
        if (segment.isEmptyEdit() || !segment.target.contains(time)) {
            continue;
        }
        const double rate =
            segment.sourceTrack.nominalFrameRate > 0 ? segment.sourceTrack.nominalFrameRate : 30;
        // At 30 pictures a second this is 0.05 s of source, which in a segment slowed to half
        // speed takes up 0.1 s of the composition.
        const Time back = Time::fromSeconds(1.5 / rate, kWarpTimeScale);
        const Time source = segment.sourceTimeFor(time);
        // A reversed segment shows its later source first, so going back in the composition means
        // going forward in the source. Either way the step stops at the edge of the segment's
        // source.
        const Time earlier = segment.reversed ? std::min(source + back, segment.source.end())
                                              : std::max(source - back, segment.source.start);
        return std::clamp(segment.targetTimeFor(earlier), segment.target.start, time);
    }
    return time;
}

}  // namespace

std::unique_ptr<CompositionPictures> CompositionPictures::open(
    std::shared_ptr<const Composition> composition,
    std::shared_ptr<const ReversedPictureReader> reversed, BuiltTimes builtTimes,
    MediaError* error) {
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
    // An empty list would end the pictures at once, so it counts as no list and the track's own
    // pictures are shown.
    if (builtTimes && builtTimes->empty()) {
        builtTimes.reset();
    }
    std::unique_ptr<CompositionPictures> pictures(new CompositionPictures(
        std::move(composition), std::move(reversed), std::move(builtTimes), shown));
    return pictures;
}

CompositionPictures::CompositionPictures(std::shared_ptr<const Composition> composition,
                                         std::shared_ptr<const ReversedPictureReader> reversed,
                                         BuiltTimes builtTimes, const Transform& shown)
    : PictureSource(worker_),
      composition_(std::move(composition)),
      reversed_(std::move(reversed)),
      builtTimes_(std::move(builtTimes)),
      clockwiseDegrees_(shown.rotationDegrees()),
      converter_(shown) {}

CompositionPictures::~CompositionPictures() = default;

CompositionPictures::Reading::~Reading() {
    // Raised before the resets, so that it is already set while the sources are being torn down.
    cancelled = true;
    // Their threads end before the composition they read goes.
    built.reset();
    frames.reset();
}

std::optional<MediaError> CompositionPictures::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

Size CompositionPictures::codedFitBox() const {
    const Size box = delivery_.fitBox();
    // An odd number of quarter turns swaps the sides. Adding 2 covers negative angles, whose
    // remainder is negative in C++: -90 gives -1, then 1, which is turned.
    const bool turned = ((clockwiseDegrees_ / 90) % 2 + 2) % 2 == 1;
    return turned ? Size{box.height, box.width} : box;
}

std::function<std::optional<Time>()> CompositionPictures::builtTimesFrom(Time target, Time origin) {
    const std::vector<Time>& times = *builtTimes_;
    const auto after = std::upper_bound(times.begin(), times.end(), target);
    // The last time at or before the target, or the first of all when every time is later: with
    // times 0, 0.5 and 1 and a target of 0.7, index 1.
    const size_t first =
        after == times.begin() ? 0 : static_cast<size_t>(after - times.begin()) - 1;
    // The function shares ownership of the list and keeps its place in `next` from one call to the
    // next. It also uses `delivery_` through `this`, so it must not outlive this object.
    return
        [this, times = builtTimes_, first, origin, next = first]() mutable -> std::optional<Time> {
            while (next < times->size()) {
                const size_t index = next++;
                const Time time = (*times)[index];
                // Not built at all when it would come too late to be shown.
                if (index != first && index + 1 != times->size() && delivery_.isLate(time)) {
                    delivery_.countSkipped();
                    continue;
                }
                return std::max(kCMTimeZero, time - origin);
            }
            return std::nullopt;
        };
}

void CompositionPictures::position(const SeekRequest& request) {
    reading_.reset();
    landing_ = true;
    lastSkipped_.reset();
    const Time duration = composition_->duration();
    std::vector<const CompositionTrack*> whole =
        composition_->tracksWithMediaType(MediaType::video);
    if (duration <= kCMTimeZero || whole.empty()) {
        return;
    }
    // At (or past) the end the last picture stays on show: read the end's last moment.
    const Time lastMoment = duration - Time(1, 1000);
    // A composition of 10 s is read from 9.999 s at the latest. The inner max keeps the upper
    // bound from falling below zero when the whole lasts less than a millisecond.
    const Time target = std::clamp(request.target, kCMTimeZero, std::max(kCMTimeZero, lastMoment));
    auto reading = std::make_unique<Reading>();
    reading->origin = target;
    if (builtTimes_) {
        const auto after = std::upper_bound(builtTimes_->begin(), builtTimes_->end(), target);
        // The built picture on show at the target usually starts before it, so the origin is
        // worked out from that picture's time, or from the target when no built time precedes it.
        const Time shown = after == builtTimes_->begin() ? target : std::min(target, *(after - 1));
        reading->origin = readingStartBefore(*whole.front(), shown);
    }
    reading->rest = composition_->clippedTo({reading->origin, duration - reading->origin});
    std::vector<CompositionTrack*> tracks = reading->rest->tracksWithMediaType(MediaType::video);
    if (tracks.empty()) {
        return;
    }
    if (builtTimes_) {
        reading->built = std::make_unique<InterpolatedFrameSource>(
            *tracks.front(), builtTimesFrom(target, reading->origin), reading->cancelled, reversed_,
            codedFitBox());
        reading->built->start();
    } else {
        reading->frames =
            std::make_unique<VideoFrameSource>(*tracks.front(), reading->cancelled, reversed_);
        reading->frames->start();
    }
    // Moving the pointer leaves the Reading itself in place, so the flag and the tracks handed to
    // the running source stay valid.
    reading_ = std::move(reading);
}

DecodeStep CompositionPictures::decodeNext(const SeekRequest& request) {
    if (!reading_) {
        return DecodeStep::endOfStream;
    }
    std::optional<TimedFrame> frame = reading_->next();
    if (!frame) {
        if (std::optional<MediaError> failure = reading_->error()) {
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
    // The first picture after a seek skips the lateness test, so a seek that finds a picture
    // queues one even when the clock has moved on.
    if (landing_) {
        landing_ = false;
        landing = request.target;  // the first picture is the one shown at the target
    } else if (delivery_.isLate(time)) {
        delivery_.countSkipped();
        // Kept unconverted: a later skipped picture replaces it, and conversion is paid for only
        // if it turns out to be the last.
        lastSkipped_ = std::move(frame->frame);
        lastSkippedTime_ = time;
        // Nothing is pushed on this path, so a newer seek has to be asked about directly.
        return worker_.isSuperseded(request.generation) ? DecodeStep::superseded : DecodeStep::more;
    }
    // A newer picture is going out, so the older skipped one must not follow it at the end.
    lastSkipped_.reset();
    return worker_.push(
               delivery_.make(converter_, *frame->frame, time, request.generation, landing),
               request.generation)
               ? DecodeStep::more
               : DecodeStep::superseded;
}

}  // namespace media
