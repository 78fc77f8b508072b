#include "media/playback/PictureDecoder.h"

#include "media/decode/UnshownPictures.h"

namespace media {

std::unique_ptr<PictureDecoder> PictureDecoder::open(const std::string& path,
                                                     const AssetTrack& track, MediaError* error) {
    std::unique_ptr<StreamDecoder> decoder = StreamDecoder::open(path, track.streamIndex, error);
    if (!decoder) {
        return nullptr;
    }
    std::unique_ptr<PictureDecoder> pictures(
        new PictureDecoder(std::move(decoder), track.preferredTransform));
    return pictures;
}

PictureDecoder::PictureDecoder(std::unique_ptr<StreamDecoder> decoder, const Transform& shown)
    : PictureSource(worker_), decoder_(std::move(decoder)), converter_(shown) {}

std::optional<MediaError> PictureDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool PictureDecoder::canReachByDecodingOn(Time target) const {
    if (!lastDecoded_ || lastDecoded_->time > target) {
        return false;
    }
    // Decoding on is the shorter way when the key frame a seek would go back to is behind us.
    AVStream* stream = decoder_->stream();
    // The index counts in stream ticks from the file's own origin, so the target is shifted back
    // first. With a time base of 1001/30000 and an origin of zero, 2 s becomes 60000, then tick
    // 59.
    Time inStream = (target + decoder_->timelineOrigin()).convertScale(stream->time_base.den);
    int64_t ticks = inStream.value / std::max(1, stream->time_base.num);
    int index = av_index_search_timestamp(stream, ticks, AVSEEK_FLAG_BACKWARD);
    if (index < 0) {
        return true;
    }
    const AVIndexEntry* keyFrame = avformat_index_get_entry(stream, index);
    // With the last frame at 5 s and the target at 6 s, a key frame at 4 s means decoding on, and
    // one at 5.5 s means seeking.
    return keyFrame &&
           timeFromStreamTicks(keyFrame->timestamp, stream->time_base.num, stream->time_base.den) -
                   decoder_->timelineOrigin() <=
               lastDecoded_->time;
}

void PictureDecoder::position(const SeekRequest& request) {
    landing_ = true;
    // The seek shows the picture at its target, or one within its tolerances: the disposable
    // pictures before those need not be decoded.
    decoder_->skipPackets(
        unshownPicturesBefore(*decoder_, request.target - request.toleranceBefore));
    if (canReachByDecodingOn(request.target)) {
        return;  // the newest frame stays the candidate for the target
    }
    lastDecoded_.reset();
    lastDecodedQueued_ = false;
    decoder_->seek(request.target);
}

bool PictureDecoder::queuePicture(const AVFrame& frame, Time time, const SeekRequest& request,
                                  std::optional<Time> landing) {
    return worker_.push(delivery_.make(converter_, frame, time, request.generation, landing),
                        request.generation);
}

DecodeStep PictureDecoder::decodeNext(const SeekRequest& request) {
    std::optional<DecodedFrame> decoded = decoder_->next();
    if (!decoded) {
        if (decoder_->error()) {
            std::lock_guard lock(mutex_);
            error_ = decoder_->error();
        }
        if (lastDecoded_ && (landing_ || !lastDecodedQueued_)) {
            // The last picture stays on screen at the end (or past it, for a seek there).
            std::optional<Time> landing;
            if (landing_) {
                landing = request.target;
            }
            landing_ = false;
            lastDecodedQueued_ = true;
            if (!queuePicture(*lastDecoded_->frame, lastDecoded_->time, request, landing)) {
                return DecodeStep::superseded;
            }
        }
        return DecodeStep::endOfStream;
    }
    bool queued = false;
    bool current = true;  // false once a newer request made this one's work pointless
    if (!landing_) {
        if (delivery_.isLate(decoded->time)) {
            delivery_.countSkipped();
        } else {
            current = queued = queuePicture(*decoded->frame, decoded->time, request, std::nullopt);
        }
    } else if (decoded->time >= request.target - request.toleranceBefore &&
               decoded->time <= request.target + request.toleranceAfter) {
        landing_ = false;
        current = queued = queuePicture(*decoded->frame, decoded->time, request, decoded->time);
    } else if (decoded->time > request.target) {
        // The picture before this one is the one shown at the target.
        landing_ = false;
        if (lastDecoded_) {
            current =
                queuePicture(*lastDecoded_->frame, lastDecoded_->time, request, request.target) &&
                queuePicture(*decoded->frame, decoded->time, request, std::nullopt);
            queued = current;
        } else {
            current = queued =
                queuePicture(*decoded->frame, decoded->time, request, request.target);
        }
    } else {
        // Still short of the target; a newer request makes this walk pointless.
        current = !worker_.isSuperseded(request.generation);
    }
    lastDecoded_ = std::move(decoded);
    lastDecodedQueued_ = queued;
    return current ? DecodeStep::more : DecodeStep::superseded;
}

}  // namespace media
