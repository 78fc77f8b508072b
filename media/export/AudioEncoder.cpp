/*
 * Wraps one FFmpeg AAC encoder that a caller creates, feeds with blocks of planar samples and
 * flushes once at the end. Feeding and flushing both finish in the same drain, which passes
 * packets to the sink. One frame and one packet are reused throughout, and a running sample count
 * supplies the timestamps.
 */
#include "media/export/AudioEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "media/export/EncoderSettings.h"

namespace media {

int aacSampleRateFor(int sourceRate) {
    // create() takes the format's rate as it stands, so this choice has to come before it: 44100
    // stays, 37800 becomes 48000.
    constexpr std::array<int, 12> kRates{96000, 88200, 64000, 48000, 44100, 32000,
                                         24000, 22050, 16000, 12000, 11025, 8000};
    return std::find(kRates.begin(), kRates.end(), sourceRate) != kRates.end() ? sourceRate : 48000;
}

std::unique_ptr<AudioEncoder> AudioEncoder::create(const AudioFormat& format, bool globalHeader,
                                                   MediaError* error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        if (error) {
            *error = {MediaErrorCode::unsupported, "The AAC encoder is not available."};
        }
        return nullptr;
    }
    std::unique_ptr<AudioEncoder> encoder(new AudioEncoder());
    encoder->encoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = encoder->encoder_.get();
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = format.sampleRate;
    av_channel_layout_default(&context->ch_layout, format.channels);
    context->bit_rate = kAacBitRate;
    context->time_base = {1, format.sampleRate};
    // The flag puts the codec's setup data in the context's extradata, for containers that keep it
    // in their header. It must be set before avcodec_open2, which produces that data.
    if (globalHeader) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        if (error) {
            *error = {MediaErrorCode::encodeFailed,
                      "The AAC encoder could not start: " + ffmpegErrorText(result) + "."};
        }
        return nullptr;
    }
    encoder->frame_ = makeFrame();
    encoder->packet_ = makePacket();
    return encoder;
}

size_t AudioEncoder::frameSize() const {
    return encoder_->frame_size > 0 ? static_cast<size_t>(encoder_->frame_size) : 1024;
}

bool AudioEncoder::encode(const PlanarBuffer& samples, size_t frames, const PacketSink& sink,
                          MediaError* error) {
    AVFrame* frame = frame_.get();
    // Lets go of the last call's buffer, which the encoder may still hold a reference to. It also
    // resets the frame's fields, so format, layout and sample count are set again before
    // av_frame_get_buffer sizes the new planes by them.
    av_frame_unref(frame);
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = encoder_->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout);
    frame->nb_samples = static_cast<int>(frames);
    if (av_frame_get_buffer(frame, 0) < 0) {
        if (error) {
            *error = {MediaErrorCode::encodeFailed, "Out of memory."};
        }
        return false;
    }
    for (size_t c = 0; c < samples.size(); ++c) {
        // `samples` may have no more channels than the encoder, and each must hold at least
        // `frames` values.
        std::memcpy(frame->extended_data[c], samples[c].data(), frames * sizeof(float));
    }
    // The time base is one tick per sample, so blocks of 1024 are stamped 0, 1024, 2048.
    frame->pts = nextPts_;
    nextPts_ += static_cast<int64_t>(frames);
    int result = avcodec_send_frame(encoder_.get(), frame);
    if (result < 0) {
        if (error) {
            *error = {MediaErrorCode::encodeFailed,
                      "The sound could not be encoded: " + ffmpegErrorText(result) + "."};
        }
        return false;
    }
    return drain(sink, error);
}

bool AudioEncoder::flush(const PacketSink& sink, MediaError* error) {
    // A null frame tells the encoder that the sound is over: it gives up the packets it held back
    // and takes no more frames.
    avcodec_send_frame(encoder_.get(), nullptr);
    return drain(sink, error);
}

bool AudioEncoder::drain(const PacketSink& sink, MediaError* error) {
    return drainPackets(encoder_.get(), packet_.get(), sink, "The sound", error);
}

}  // namespace media
