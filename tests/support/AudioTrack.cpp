// The sound track of a clip: channel c carries a sine of audioFrequencyHz * (c + 1).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "TrackEncoders.h"

namespace velora::fixtures {

namespace {

constexpr double kAmplitude = 0.5;
// Used as the block length when the encoder reports a frame size of 0, meaning it sets none.
constexpr int kPcmFrameSamples = 1024;

struct AudioEncoderChoice {
    const char* encoderName;
    int64_t bitRatePerChannel;  // 0 for PCM
};

AudioEncoderChoice audioEncoderFor(AudioCodec codec) {
    switch (codec) {
        case AudioCodec::Aac:
            return {"aac", 64000};
        case AudioCodec::Mp3:
            return {"libmp3lame", 64000};
        case AudioCodec::Opus:
            return {"libopus", 48000};
        case AudioCodec::Pcm16:
            return {"pcm_s16le", 0};
    }
    // Reached just for a value outside the enum, since the cases above return.
    throw std::invalid_argument("unknown audio codec");
}

const AVCodec& findAudioEncoder(const ClipSpec& spec) {
    const char* name = audioEncoderFor(spec.audioCodec).encoderName;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
        throw std::runtime_error(std::string("the ") + name + " encoder is not available");
    }
    return *codec;
}

// The requested rate when the encoder takes it, otherwise the nearest rate above it that it takes
// (48000 for Opus), otherwise its highest.
int sampleRateFor(const AVCodec& codec, int requested) {
    // FFmpeg leaves the list null when the encoder states no limit; otherwise a zero ends it.
    if (codec.supported_samplerates == nullptr) {
        return requested;
    }
    int above = 0;
    int highest = 0;
    for (const int* rate = codec.supported_samplerates; *rate != 0; ++rate) {
        if (*rate == requested) {
            return requested;
        }
        if (*rate > requested && (above == 0 || *rate < above)) {
            above = *rate;
        }
        highest = std::max(highest, *rate);
    }
    return above != 0 ? above : highest;
}

// Takes the first format in the encoder's own order that store can write. A codec without a list
// ends in the exception as well, so a new format needs a case in both places.
AVSampleFormat sampleFormatFor(const AVCodec& codec) {
    for (const AVSampleFormat* f = codec.sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE;
         ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_S16 ||
            *f == AV_SAMPLE_FMT_S16P) {
            return *f;
        }
    }
    throw std::runtime_error(std::string("the ") + codec.name +
                             " encoder takes none of the sample formats we write");
}

CodecContextPtr configureAudioEncoder(const AVCodec& codec, const ClipSpec& spec) {
    CodecContextPtr encoder(avcodec_alloc_context3(&codec));
    if (!encoder) {
        throw std::bad_alloc();
    }
    encoder->sample_rate = sampleRateFor(codec, spec.sampleRate);
    encoder->sample_fmt = sampleFormatFor(codec);
    av_channel_layout_default(&encoder->ch_layout, spec.channels);
    // A null list means the encoder names no restriction. Otherwise an entry with zero channels
    // ends it, and the default layout for the channel count must match one of the entries.
    if (codec.ch_layouts != nullptr) {
        bool supported = false;
        for (const AVChannelLayout* layout = codec.ch_layouts; layout->nb_channels != 0; ++layout) {
            supported = supported || av_channel_layout_compare(layout, &encoder->ch_layout) == 0;
        }
        if (!supported) {
            throw std::runtime_error(std::string("the ") + codec.name + " encoder cannot write " +
                                     std::to_string(spec.channels) + " channels");
        }
    }
    // Two AAC channels get 128000 bits per second; for PCM the product is 0.
    encoder->bit_rate = audioEncoderFor(spec.audioCodec).bitRatePerChannel * spec.channels;
    // One tick per sample lets timestamps be plain sample counts.
    encoder->time_base = AVRational{1, encoder->sample_rate};
    return encoder;
}

// Makes the sound one encoder frame at a time. Positions are counted in samples at the encoder's
// rate, which may differ from the one the clip asked for, and turned into seconds where a caller
// or the waveform needs them.
class AudioTrack final : public TrackEncoder {
  public:
    // The sound lasts from its own start to the end of the clip: with a duration of 2 s, a start
    // at 0.5 s and 48000 Hz that is 72000 samples. Both counts use encoder_, so the base class
    // must be constructed first, as C++ ensures.
    AudioTrack(AVFormatContext& output, const ClipSpec& spec, double trackStartSeconds)
        : TrackEncoder(output, findAudioEncoder(spec),
                       configureAudioEncoder(findAudioEncoder(spec), spec), {}),
          frequencyHz_(spec.audioFrequencyHz),
          clickSeconds_(spec.clickSeconds),
          firstPts_(std::llround(trackStartSeconds * encoder_->sample_rate)),
          sampleCount_(std::llround((spec.durationSeconds - spec.audioStartSeconds) *
                                    encoder_->sample_rate)) {
        const bool anyFrameSize =
            (encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
        frameSamples_ = encoder_->frame_size > 0 ? encoder_->frame_size : kPcmFrameSamples;
        shortLastFrame_ =
            anyFrameSize || (encoder_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        // FFmpeg's Matroska demuxer takes Opus block times as those before the pre-skip (as
        // other Matroska writers store them) but its 5.1 muxer writes them after it; without
        // this the sound would come back 6.5 ms early.
        const bool matroska = spec.container == Container::Mkv || spec.container == Container::WebM;
        if (matroska && spec.audioCodec == AudioCodec::Opus) {
            // At 48000 Hz the 6.5 ms are 312 samples.
            packetDelay_ = encoder_->initial_padding;
        }
    }

    // Gives the time of the next sample to encode. Infinity marks a finished track, as it is later
    // than any other track's time; a track with no samples reports it from the start.
    double nextSeconds() const override {
        if (written_ >= sampleCount_) {
            return std::numeric_limits<double>::infinity();
        }
        return static_cast<double>(firstPts_ + written_) / encoder_->sample_rate;
    }

    // Call it just while nextSeconds is finite; past the end the remaining count would no longer
    // be positive.
    void encodeNext() override {
        // With 48000 samples in frames of 1024, the 47th frame has 896 samples of sine left.
        const int64_t sineSamples = std::min<int64_t>(frameSamples_, sampleCount_ - written_);
        // An encoder that needs whole frames gets the last one padded with silence.
        const int64_t frameSamples = shortLastFrame_ ? sineSamples : frameSamples_;
        FramePtr frame = allocFrame();
        frame->format = encoder_->sample_fmt;
        frame->sample_rate = encoder_->sample_rate;
        frame->nb_samples = static_cast<int>(frameSamples);
        check(av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout),
              "cannot copy the channel layout");
        // The sample format, sample count and channel layout have to be set by now, because the
        // buffer size is computed from them.
        check(av_frame_get_buffer(frame.get(), 0), "cannot allocate sound");
        const int channels = encoder_->ch_layout.nb_channels;
        for (int64_t i = 0; i < frameSamples; ++i) {
            for (int c = 0; c < channels; ++c) {
                double value = 0.0;
                if (i < sineSamples) {
                    // Time runs from the start of the track, not of the clip, so the sine starts
                    // at phase 0 and click times are relative to the track's first sample.
                    const double seconds =
                        static_cast<double>(written_ + i) / encoder_->sample_rate;
                    value = clickSeconds_.empty()
                                ? kAmplitude * std::sin(2.0 * std::numbers::pi * frequencyHz_ *
                                                        (c + 1) * seconds)
                                : clickAt(seconds);
                }
                store(*frame, i, c, value);
            }
        }
        frame->pts = firstPts_ + written_;
        send(frame.get());
        // Counts the sine alone, without padding, so that written_ ends exactly at sampleCount_
        // and nextSeconds turns to infinity.
        written_ += sineSamples;
    }

  private:
    // The delay is in samples, so the packet times must still be in the encoder's time base here.
    // Both are moved alike, which keeps the decoding order.
    void completePacket(AVPacket& packet) override {
        packet.pts += packetDelay_;
        packet.dts += packetDelay_;
    }

    // A click is a 2000 Hz cosine under a raised-cosine envelope, 2 ms to either side of its
    // centre: 0.8 at the centre, 0.4 at 1 ms, fading to 0 at 2 ms. Where clicks overlap, the first
    // in the list wins; they are not added.
    double clickAt(double seconds) const {
        constexpr double kHalfWidth = 0.002;
        for (double centre : clickSeconds_) {
            const double offset = seconds - centre;
            if (std::abs(offset) < kHalfWidth) {
                const double shape = 0.5 * (1.0 + std::cos(std::numbers::pi * offset / kHalfWidth));
                return 0.8 * shape * std::cos(2.0 * std::numbers::pi * 2000.0 * offset);
            }
        }
        return 0.0;
    }

    static void store(AVFrame& frame, int64_t sample, int channel, double value) {
        const int channels = frame.ch_layout.nb_channels;
        // Scaling by 32767 keeps +1.0 within 16 bits. The loudest value made here is 0.8, which
        // becomes 26214.
        const auto s16 = static_cast<int16_t>(std::lround(value * 32767.0));
        switch (static_cast<AVSampleFormat>(frame.format)) {
            case AV_SAMPLE_FMT_FLTP:
                // Planar formats have a buffer per channel, reached through extended_data because
                // data itself has a fixed number of slots.
                reinterpret_cast<float*>(frame.extended_data[channel])[sample] =
                    static_cast<float>(value);
                return;
            case AV_SAMPLE_FMT_FLT:
                // Interleaved formats keep everything in one buffer: in stereo, sample 10 of
                // channel 1 is at index 21.
                reinterpret_cast<float*>(frame.data[0])[sample * channels + channel] =
                    static_cast<float>(value);
                return;
            case AV_SAMPLE_FMT_S16P:
                reinterpret_cast<int16_t*>(frame.extended_data[channel])[sample] = s16;
                return;
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<int16_t*>(frame.data[0])[sample * channels + channel] = s16;
                return;
            default:
                throw std::logic_error("unexpected sample format");
        }
    }

    double frequencyHz_;
    std::vector<double> clickSeconds_;
    int64_t firstPts_;     // in samples
    int64_t sampleCount_;  // of sine, without padding
    int64_t written_ = 0;
    int frameSamples_;
    bool shortLastFrame_;
    int64_t packetDelay_ = 0;  // added to packet times, in samples
};

}  // namespace

std::unique_ptr<TrackEncoder> makeAudioTrack(AVFormatContext& output, const ClipSpec& spec) {
    // The sound's start is relative to the picture's first frame when there is a picture, so a
    // shift of the video's start carries the sound along; without one it is relative to the clip's
    // start offset.
    const double start =
        (spec.withVideo ? VideoTiming::of(spec).startSeconds() : spec.startOffsetSeconds) +
        spec.audioStartSeconds;
    return std::make_unique<AudioTrack>(output, spec, start);
}

}  // namespace velora::fixtures
