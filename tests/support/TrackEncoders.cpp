/*
 * Opens an encoder, adds its stream to the muxer and carries packets from one to the other;
 * VideoTiming works out the picture times in whole ticks. The muxer's header must be written after
 * the tracks are constructed and before the first send. A track ends with finish, or the packets
 * that its encoder still holds stay out of the file.
 */
#include "TrackEncoders.h"

#include <cmath>
#include <stdexcept>

namespace velora::fixtures {

TrackEncoder::TrackEncoder(AVFormatContext& output, const AVCodec& codec, CodecContextPtr encoder,
                           const EncoderOptions& options)
    : output_(output), encoder_(std::move(encoder)) {
    // Such containers keep the codec headers once in the file header, and the encoder must know
    // this before it is opened.
    if (output.oformat->flags & AVFMT_GLOBALHEADER) {
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* dictionary = nullptr;
    for (const auto& [name, value] : options) {
        av_dict_set(&dictionary, name.c_str(), value.c_str(), 0);
    }
    const int opened = avcodec_open2(encoder_.get(), &codec, &dictionary);
    std::string unknown;
    // avcodec_open2 removes the options it used, so the entries left over are those the encoder
    // did not recognise.
    for (const AVDictionaryEntry* entry = nullptr;
         (entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr;) {
        unknown += std::string(" ") + entry->key;
    }
    // Freed before the checks, because either may throw and nothing else owns the dictionary.
    av_dict_free(&dictionary);
    check(opened, std::string("cannot open the ") + codec.name + " encoder");
    if (!unknown.empty()) {
        throw std::runtime_error(std::string("the ") + codec.name +
                                 " encoder does not know the options" + unknown);
    }
    stream_ = avformat_new_stream(&output, nullptr);
    if (stream_ == nullptr) {
        throw std::bad_alloc();
    }
    check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()),
          "cannot describe the stream");
    stream_->time_base = encoder_->time_base;  // a hint; the muxer may choose another
}

// Call once after the last frame; the encoder accepts no further frames after it.
void TrackEncoder::finish() {
    send(nullptr);
}

void TrackEncoder::send(const AVFrame* frame) {
    check(avcodec_send_frame(encoder_.get(), frame),
          std::string("the ") + encoder_->codec->name + " encoder refused a frame");
    for (;;) {
        const int received = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        check(received, std::string("the ") + encoder_->codec->name + " encoder failed");
        completePacket(*packet_);
        // Read from the stream for each packet, since the muxer may have replaced the hint when it
        // wrote the header.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // Takes the packet's data and leaves it blank for the next one.
        check(av_interleaved_write_frame(&output_, packet_.get()), "cannot write a packet");
    }
}

VideoTiming VideoTiming::of(const ClipSpec& spec) {
    // A denominator under 65536 keeps the tick within what every encoder (MPEG-4 part 2) accepts.
    const AVRational rate = av_d2q(spec.frameRate, 60000);
    VideoTiming timing{};
    timing.ticksPerFrame = spec.variableFrameRate ? 2 : 1;
    // At 30 frames per second the tick is 1/30 s, or 1/60 s with variable rate, where a frame
    // averages two ticks.
    timing.tickSeconds = AVRational{rate.den, rate.num * static_cast<int>(timing.ticksPerFrame)};
    // The start snaps to a whole tick: 0.51 s at a 1/30 s tick is 15.3, so it becomes 15 and
    // startSeconds returns 0.5.
    timing.startTick = std::llround(spec.startOffsetSeconds / av_q2d(timing.tickSeconds));
    timing.frameCount = static_cast<int>(std::lround(spec.durationSeconds * spec.frameRate));
    return timing;
}

int64_t VideoTiming::ptsOf(int frame) const {
    if (ticksPerFrame == 1) {
        return startTick + frame;
    }
    // Intervals of 1 and 3 ticks in turn: 0, 1, 4, 5, 8, 9, ...
    return startTick + 4 * (frame / 2) + frame % 2;
}

int64_t VideoTiming::durationAt(int64_t pts) const {
    const int64_t sinceStart = pts - startTick;
    // Inverts ptsOf, so pts must be one that it returned. With variable rate, 5 ticks after the
    // start gives 2 * 1 + 1 = frame 3; frame 4 is at 8, so the duration is 3. The last frame runs
    // to endTick.
    const int64_t frame = ticksPerFrame == 1 ? sinceStart : 2 * (sinceStart / 4) + sinceStart % 4;
    const int64_t next = frame + 1 < frameCount ? ptsOf(static_cast<int>(frame + 1)) : endTick();
    return next - pts;
}

int64_t VideoTiming::endTick() const {
    return startTick + frameCount * ticksPerFrame;
}

double VideoTiming::startSeconds() const {
    return static_cast<double>(startTick) * av_q2d(tickSeconds);
}

}  // namespace velora::fixtures
