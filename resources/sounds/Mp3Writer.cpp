/*
 * Turns a stereo mix into a tagged MP3 file. The encoder is opened first, its parameters are
 * copied to the output stream, and the header is written before the first packet. Samples then go
 * in frame by frame while drain() moves finished packets to the file, and a flush and the trailer
 * close it. A failure surfaces as an exception, and writeMp3() removes the file before passing it
 * on.
 */
#include "Mp3Writer.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "media/FfmpegHandles.h"

namespace velora::sounds {
namespace {

// pb is null when encoding fails before avio_open(); otherwise it must be closed here, because
// avformat_free_context() does not close it.
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

void check(int code, const std::string& what) {
    if (code < 0) {
        throw std::runtime_error(what + ": " + media::ffmpegErrorText(code));
    }
}

void encode(const std::string& path, const Stereo& sound, const std::string& title) {
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, "mp3", path.c_str()), "mp3 muxer");
    OutputPtr output(raw);
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (!codec) {
        throw std::runtime_error("this FFmpeg has no libmp3lame encoder");
    }
    media::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->sample_rate = kSampleRate;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    encoder->bit_rate = 192000;
    encoder->time_base = {1, kSampleRate};
    check(avcodec_open2(encoder.get(), codec, nullptr), "libmp3lame");

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream) {
        throw std::runtime_error("cannot add a stream");
    }
    check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "stream parameters");
    stream->time_base = encoder->time_base;
    av_dict_set(&output->metadata, "title", title.c_str(), 0);
    av_dict_set(&output->metadata, "artist", "Velora", 0);
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "open " + path);
    check(avformat_write_header(output.get(), nullptr), "mp3 header");

    media::PacketPtr packet = media::makePacket();
    auto drain = [&] {
        while (true) {
            int code = avcodec_receive_packet(encoder.get(), packet.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
                return;
            }
            check(code, "encode");
            // avformat_write_header() may replace the stream's time base, so timestamps are
            // converted from the encoder's unit of one sample.
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(output.get(), packet.get()), "write");
        }
    };
    // Known after avcodec_open2(). With 1152 samples per frame, a sound of 2500 samples goes in as
    // 1152, 1152 and 196.
    const auto frameSize = static_cast<size_t>(encoder->frame_size);
    for (size_t start = 0; start < sound.frames(); start += frameSize) {
        const size_t count = std::min(frameSize, sound.frames() - start);
        media::FramePtr frame = media::makeFrame();
        frame->nb_samples = static_cast<int>(count);
        frame->format = encoder->sample_fmt;
        frame->sample_rate = kSampleRate;
        check(av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout), "layout");
        check(av_frame_get_buffer(frame.get(), 0), "frame");
        std::copy_n(sound.left.data() + start, count, reinterpret_cast<float*>(frame->data[0]));
        std::copy_n(sound.right.data() + start, count, reinterpret_cast<float*>(frame->data[1]));
        // Counts samples, which matches the encoder's time base of 1/kSampleRate.
        frame->pts = static_cast<int64_t>(start);
        check(avcodec_send_frame(encoder.get(), frame.get()), "encode");
        drain();
    }
    // A null frame ends the input; without it the samples still held in the encoder would be
    // missing from the file.
    check(avcodec_send_frame(encoder.get(), nullptr), "flush");
    drain();
    check(av_write_trailer(output.get()), "mp3 trailer");
}

}  // namespace

void writeMp3(const std::string& path, const Stereo& sound, const std::string& title) {
    try {
        // By the time the handler runs, unwinding has destroyed encode()'s locals, so the file is
        // closed before it is unlinked.
        encode(path, sound, title);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
}

}  // namespace velora::sounds
