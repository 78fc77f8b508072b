#include "media/StreamDecoder.h"

#include "media/Asset.h"

namespace media {

std::unique_ptr<StreamDecoder> StreamDecoder::open(const std::string& path, int streamIndex,
                                                   MediaError* error) {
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
    context->thread_count = 0;  // as many as the machine has
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        return fail(MediaErrorCode::decodeFailed,
                    "The media in \"" + path + "\" cannot be decoded.");
    }
    decoder->packet_ = makePacket();
    return decoder;
}

bool StreamDecoder::seek(Time time) {
    AVStream* stream = format_->streams[streamIndex_];
    Time inStream = time.convertScale(stream->time_base.den);
    int64_t ticks = inStream.value / std::max(1, stream->time_base.num);
    if (av_seek_frame(format_.get(), streamIndex_, ticks, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format_.get(), streamIndex_, INT64_MIN,
                      AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
        return false;
    }
    avcodec_flush_buffers(codec_.get());
    inputEnded_ = false;
    decoderDrained_ = false;
    lastTicks_ = AV_NOPTS_VALUE;
    return true;
}

bool StreamDecoder::feedPacket() {
    while (!inputEnded_) {
        int result = av_read_frame(format_.get(), packet_.get());
        if (result < 0) {
            inputEnded_ = true;
            avcodec_send_packet(codec_.get(), nullptr);  // drain
            return true;
        }
        bool ours = packet_->stream_index == streamIndex_;
        if (ours) {
            result = avcodec_send_packet(codec_.get(), packet_.get());
        }
        av_packet_unref(packet_.get());
        if (ours) {
            // A damaged packet is skipped as players do; the decoder resynchronises.
            return result >= 0 || result == AVERROR_INVALIDDATA || result == AVERROR(EAGAIN);
        }
    }
    return false;
}

std::optional<DecodedFrame> StreamDecoder::next() {
    FramePtr frame = makeFrame();
    while (!decoderDrained_) {
        int result = avcodec_receive_frame(codec_.get(), frame.get());
        if (result == 0) {
            AVStream* stream = format_->streams[streamIndex_];
            int64_t ticks = frame->best_effort_timestamp;
            if (ticks == AV_NOPTS_VALUE) {
                // Without a timestamp the frame follows the previous one.
                ticks = lastTicks_ == AV_NOPTS_VALUE
                            ? 0
                            : lastTicks_ + std::max<int64_t>(1, frame->pkt_duration);
            }
            lastTicks_ = ticks;
            Time time = timeFromStreamTicks(ticks, stream->time_base.num, stream->time_base.den);
            return DecodedFrame{std::move(frame), time};
        }
        if (result == AVERROR_EOF) {
            decoderDrained_ = true;
            break;
        }
        if (result != AVERROR(EAGAIN)) {
            error_ = MediaError{
                MediaErrorCode::decodeFailed,
                "The file \"" + path_ + "\" is damaged: " + ffmpegErrorText(result) + "."};
            return std::nullopt;
        }
        if (!feedPacket()) {
            decoderDrained_ = true;
        }
    }
    return std::nullopt;
}

}  // namespace media
