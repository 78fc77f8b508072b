#include "media/StreamDecoder.h"

#include <utility>

#include "media/Asset.h"
#include "media/decode/TimelineOrigin.h"

namespace media {

std::unique_ptr<StreamDecoder> StreamDecoder::open(const std::string& path, int streamIndex,
                                                   MediaError* error, int threads) {
    auto fail = [&](MediaErrorCode code, std::string text) -> std::unique_ptr<StreamDecoder> {
        if (error) {
            *error = {code, std::move(text)};
        }
        return nullptr;
    };
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder());
    decoder->path_ = path;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return fail(MediaErrorCode::unreadableFile,
                    "The file \"" + path + "\" could not be opened.");
    }
    decoder->format_.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 || streamIndex < 0 ||
        static_cast<unsigned>(streamIndex) >= raw->nb_streams) {
        return fail(MediaErrorCode::unreadableFile, "The file \"" + path + "\" could not be read.");
    }
    decoder->streamIndex_ = streamIndex;
    decoder->origin_ = media::timelineOrigin(raw);
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    AVStream* stream = raw->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return fail(MediaErrorCode::unsupported, "No decoder for the media in \"" + path + "\".");
    }
    decoder->codec_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = decoder->codec_.get();
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        return fail(MediaErrorCode::decodeFailed, "The media in \"" + path + "\" is damaged.");
    }
    context->pkt_timebase = stream->time_base;
    // 0, libavcodec's own count: the cores of the process's affinity mask, as usableCores() has it.
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        return fail(MediaErrorCode::decodeFailed,
                    "The media in \"" + path + "\" cannot be decoded.");
    }
    decoder->packet_ = makePacket();
    if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
        AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        decoder->pictures_.emplace(
            rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream->time_base) : 1);
    }
    return decoder;
}

bool StreamDecoder::seek(Time time, std::optional<Time> firstPictureTime) {
    if (!seekTo(time, firstPictureTime)) {
        return false;
    }
    landing_ = Landing{time, firstPictureTime, time, 0};
    return true;
}

bool StreamDecoder::landedPastTarget(Time firstPictureTime) {
    // A seek by timestamps alone (transport streams, files without an index) can land between
    // key frames, and the decoder gives nothing before the next one: go back further.
    constexpr int kMaxRetries = 5;
    std::optional<Landing> landing = std::exchange(landing_, std::nullopt);
    if (!landing || firstPictureTime <= landing->target || landing->retries >= kMaxRetries ||
        landing->position <= kCMTimeZero) {
        return false;
    }
    const Time backOff{int64_t{1} << landing->retries, 1};
    const Time position = max(kCMTimeZero, landing->position - backOff);
    if (!seekTo(position, landing->firstPictureTime)) {
        return false;
    }
    landing_ = Landing{landing->target, landing->firstPictureTime, position, landing->retries + 1};
    return true;
}

bool StreamDecoder::seekTo(Time time, std::optional<Time> firstPictureTime) {
    AVStream* stream = format_->streams[streamIndex_];
    Time inStream = (time + origin_).convertScale(stream->time_base.den);
    int64_t ticks = inStream.value / std::max(1, stream->time_base.num);
    if (av_seek_frame(format_.get(), streamIndex_, ticks, AVSEEK_FLAG_BACKWARD) < 0 &&
        !seekToStart()) {
        return false;
    }
    // A packet read before the seek is dropped: the next read would write over its reference.
    av_packet_unref(packet_.get());
    pendingPacket_ = false;
    if (pictures_ && !landOnKeyPacket(ticks)) {
        return false;
    }
    avcodec_flush_buffers(codec_.get());
    inputEnded_ = false;
    decoderDrained_ = false;
    lastTicks_ = AV_NOPTS_VALUE;
    if (pictures_) {
        std::optional<int64_t> firstTicks;
        if (firstPictureTime) {
            firstTicks = (*firstPictureTime + origin_).convertScale(stream->time_base.den).value /
                         std::max(1, stream->time_base.num);
        }
        pictures_->clear(firstTicks);
    }
    return true;
}

bool StreamDecoder::seekToStart() {
    return av_seek_frame(format_.get(), streamIndex_, INT64_MIN,
                         AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
}

bool StreamDecoder::landOnKeyPacket(int64_t ticks) {
    // Transport and program streams seek by timestamps alone and land on whichever packet follows
    // the target, most often between key pictures, where a decoder shows nothing until the next
    // key picture (seconds later, or never in a clip with only one): go back until our stream's
    // first packet from there starts a picture that decodes afresh, or to the file's start.
    constexpr int kMaxTries = 8;  // back 1, 2, 4 … 128 seconds, then from the start
    const int64_t second =
        std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream()->time_base));
    std::optional<int64_t> previousLanding;
    for (int tries = 0;; ++tries) {
        while (av_read_frame(format_.get(), packet_.get()) >= 0) {
            if (packet_->stream_index == streamIndex_) {
                pendingPacket_ = true;
                break;
            }
            av_packet_unref(packet_.get());
        }
        if (!pendingPacket_ || (packet_->flags & AV_PKT_FLAG_KEY)) {
            return true;
        }
        const int64_t landing = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pos;
        av_packet_unref(packet_.get());
        pendingPacket_ = false;
        // A seek that no longer moves back has reached the start of what the index knows.
        if (tries + 1 >= kMaxTries || (previousLanding && landing >= *previousLanding)) {
            return seekToStart();
        }
        previousLanding = landing;
        ticks -= second << tries;
        if (av_seek_frame(format_.get(), streamIndex_, ticks, AVSEEK_FLAG_BACKWARD) < 0) {
            return seekToStart();
        }
    }
}

bool StreamDecoder::feedPacket() {
    while (!inputEnded_) {
        int result = 0;
        if (pendingPacket_) {
            pendingPacket_ = false;  // the packet read ahead after a seek
        } else {
            result = av_read_frame(format_.get(), packet_.get());
        }
        if (result < 0) {
            inputEnded_ = true;
            avcodec_send_packet(codec_.get(), nullptr);  // drain
            return true;
        }
        bool ours = packet_->stream_index == streamIndex_;
        if (ours && skip_ && skip_(*packet_)) {
            av_packet_unref(packet_.get());
            continue;
        }
        if (ours) {
            const int64_t shownAt = packet_->pts;
            // Travels with the packet's frames through the decoder's reordering.
            codec_->reordered_opaque = packet_->dts;
            result = avcodec_send_packet(codec_.get(), packet_.get());
            if (result >= 0 && pictures_) {
                pictures_->packetSent(shownAt);
            }
        }
        av_packet_unref(packet_.get());
        if (ours) {
            // A damaged packet is skipped as players do; the decoder resynchronises.
            return result >= 0 || result == AVERROR_INVALIDDATA || result == AVERROR(EAGAIN);
        }
    }
    return false;
}

// Reads back the decode time that feedPacket() attached to the packet behind this frame.
std::optional<Time> StreamDecoder::packetDecodeTime(const AVFrame& frame) const {
    if (frame.reordered_opaque == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return timeOf(frame.reordered_opaque);
}

Time StreamDecoder::timeOf(int64_t ticks) const {
    const AVStream* own = stream();
    return timeFromStreamTicks(ticks, own->time_base.num, own->time_base.den) - origin_;
}

// One packet may yield no frame or several, hence the loop: the codec is emptied before it is fed.
// The time is left unset for next() to fill in.
std::optional<DecodedFrame> StreamDecoder::receive() {
    FramePtr frame = makeFrame();
    while (!decoderDrained_) {
        int result = avcodec_receive_frame(codec_.get(), frame.get());
        if (result == 0) {
            return DecodedFrame{std::move(frame), {}};
        }
        if (result == AVERROR_EOF) {
            decoderDrained_ = true;
        } else if (result != AVERROR(EAGAIN)) {
            // The caller sees only that no frame came, as at a normal end, so the reason is kept
            // in error_.
            error_ = MediaError{
                MediaErrorCode::decodeFailed,
                "The file \"" + path_ + "\" is damaged: " + ffmpegErrorText(result) + "."};
            decoderDrained_ = true;  // what was decoded before still leaves
        } else if (!feedPacket()) {
            decoderDrained_ = true;
        }
    }
    return std::nullopt;
}

std::optional<DecodedFrame> StreamDecoder::next() {
    if (pictures_) {
        while (true) {
            if (std::optional<ReorderedPicture> picture = pictures_->pop(decoderDrained_)) {
                const Time time = timeOf(picture->ticks);
                if (landedPastTarget(time)) {
                    continue;
                }
                return DecodedFrame{std::move(picture->frame), time};
            }
            if (decoderDrained_) {
                return std::nullopt;
            }
            if (std::optional<DecodedFrame> decoded = receive()) {
                // The container's time for the picture; the decoder's guess only without one.
                const AVFrame* frame = decoded->frame.get();
                const int64_t ticks =
                    frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
                pictures_->push(std::move(decoded->frame), ticks);
            }
        }
    }
    std::optional<DecodedFrame> decoded = receive();
    if (!decoded) {
        return std::nullopt;
    }
    const AVFrame* frame = decoded->frame.get();
    int64_t ticks = frame->best_effort_timestamp;
    if (ticks == AV_NOPTS_VALUE) {
        // Without a timestamp the frame follows the previous one.
        ticks = lastTicks_ == AV_NOPTS_VALUE
                    ? 0
                    : lastTicks_ + std::max<int64_t>(1, frame->pkt_duration);
    }
    lastTicks_ = ticks;
    decoded->time = timeOf(ticks);
    return decoded;
}

}  // namespace media
