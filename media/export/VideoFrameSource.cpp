#include "media/export/VideoFrameSource.h"

#include "media/decode/UnshownPictures.h"

namespace media {

VideoFrameSource::VideoFrameSource(const CompositionTrack& track,
                                   const std::atomic<bool>& cancelled,
                                   std::shared_ptr<const ReversedPictureReader> reversed)
    : track_(track), cancelled_(cancelled), reversed_(std::move(reversed)) {}

VideoFrameSource::~VideoFrameSource() {
    queue_.close();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void VideoFrameSource::start() {
    thread_ = std::thread([this] { run(); });
}

std::optional<MediaError> VideoFrameSource::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void VideoFrameSource::run() {
    for (const CompositionSegment& segment : track_.segments()) {
        if (segment.isEmptyEdit()) {
            continue;
        }
        if (cancelled_ || !playSegment(segment)) {
            break;
        }
    }
    queue_.close();
}

bool VideoFrameSource::emit(FramePtr frame, Time time) {
    return queue_.push(TimedFrame{std::move(frame), time});
}

namespace {

// Whether as many pictures were decoded as the container lists: then the track is whole, however
// long it says its last picture shows (a picture-only export of a clip whose sound runs on holds
// its last picture so), rather than cut short or damaged.
bool readEveryPicture(const StreamDecoder& decoder, int64_t decodedCount) {
    const int64_t listed = decoder.stream()->nb_frames;
    return listed > 0 && decodedCount >= listed;
}

}  // namespace

bool VideoFrameSource::playSegment(const CompositionSegment& segment) {
    if (segment.reversed) {
        MediaError failure{MediaErrorCode::unsupported,
                           "This export cannot play pictures backwards."};
        bool played =
            reversed_ &&
            reversed_->play(
                segment, [this](FramePtr frame, Time time) { return emit(std::move(frame), time); },
                cancelled_, &failure);
        if (!played && !cancelled_ && (!reversed_ || !failure.localizedDescription.empty())) {
            std::lock_guard lock(errorMutex_);
            error_ = failure;
        }
        return played;
    }
    MediaError openError;
    auto decoder =
        StreamDecoder::open(segment.asset->path(), segment.sourceTrack.streamIndex, &openError);
    if (!decoder) {
        std::lock_guard lock(errorMutex_);
        error_ = openError;
        return false;
    }
    if (segment.source.start > segment.sourceTrack.timeRange.start) {
        // Of what comes before the range's start only the picture shown at it is used.
        decoder->skipPackets(unshownPicturesBefore(*decoder, segment.source.start));
        decoder->seek(segment.source.start);
    }
    // The last frame before the range's start shows at its start when no frame falls on it.
    FramePtr held;
    bool emittedAny = false;
    std::optional<Time> lastDecoded;
    int64_t decodedCount = 0;
    while (!cancelled_) {
        std::optional<DecodedFrame> decoded = decoder->next();
        if (!decoded) {
            std::optional<MediaError> failure = decoder->error();
            // Pictures that stop short of the end the index promises: the file is damaged, and
            // a result would show its last picture frozen for the rest.
            const Time readTo = lastDecoded.value_or(segment.sourceTrack.timeRange.start);
            if (!failure && !cancelled_ && !readsToDeclaredEnd(segment.sourceTrack, readTo) &&
                readTo < segment.source.end() && !readEveryPicture(*decoder, decodedCount)) {
                failure = damagedFileError(segment.asset->path(), readTo.seconds());
            }
            if (failure) {
                std::lock_guard lock(errorMutex_);
                error_ = failure;
                return false;
            }
            break;
        }
        lastDecoded = decoded->time;
        ++decodedCount;
        if (decoded->time < segment.source.start) {
            held = std::move(decoded->frame);
            continue;
        }
        if (decoded->time >= segment.source.end()) {
            break;
        }
        if (!emittedAny && held && decoded->time > segment.source.start) {
            if (!emit(std::move(held), segment.target.start)) {
                return false;
            }
        }
        emittedAny = true;
        if (!emit(std::move(decoded->frame), segment.targetTimeFor(decoded->time))) {
            return false;
        }
    }
    if (!emittedAny && held) {
        return emit(std::move(held), segment.target.start);
    }
    return true;
}

}  // namespace media
