/*
 * Reads a movie file back through FFmpeg, either decoding one track or only walking its container
 * data. readVideoFrames and readAudio open the file, pick a track, open its decoder and give
 * decodeTrack a callback, which receives the decoded frames one at a time. readRotationDegrees and
 * readKeyframeTimes stop after picking the track and open no decoder. Each call owns its input and
 * decoder, so nothing carries over from one call to the next, and FFmpeg errors leave as
 * exceptions from check.
 */
#include "ClipReader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "FFmpegHandles.h"
#include "PictureConverter.h"

extern "C" {
#include <libavutil/display.h>
#include <libswresample/swresample.h>
}

namespace velora::fixtures {

namespace {

InputPtr openInput(const std::string& path) {
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "cannot open " + path);
    // Ownership starts only after a successful open: on failure avformat_open_input leaves nothing
    // to close. From here on a throw closes the file.
    InputPtr input(opened);
    check(avformat_find_stream_info(input.get(), nullptr), "cannot read the tracks of " + path);
    return input;
}

// The ordinal-th stream of a type in file order; cover pictures are not video tracks.
AVStream& findTrack(AVFormatContext& input, AVMediaType type, int ordinal) {
    int seen = 0;
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        AVStream* stream = input.streams[i];
        // seen++ runs only when the type and disposition tests pass, so it counts matching streams
        // alone. With video, audio, video and ordinal 1, the first video compares 0, the audio is
        // not counted and the second video compares 1 and is returned. The reference belongs to
        // input and dies with it.
        if (stream->codecpar->codec_type == type &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 && seen++ == ordinal) {
            return *stream;
        }
    }
    throw std::runtime_error(std::string("no ") + av_get_media_type_string(type) + " track " +
                             std::to_string(ordinal) + " in " + input.url);
}

CodecContextPtr openDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr) {
        throw std::runtime_error(std::string("no decoder for ") +
                                 avcodec_get_name(stream.codecpar->codec_id));
    }
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) {
        throw std::bad_alloc();
    }
    // Has to come before avcodec_open2, which reads the size, format and codec headers copied
    // here.
    check(avcodec_parameters_to_context(decoder.get(), stream.codecpar),
          "cannot set up the decoder");
    // Lets the decoder move timestamps past the priming samples that it skips.
    decoder->pkt_timebase = stream.time_base;
    check(avcodec_open2(decoder.get(), codec, nullptr),
          std::string("cannot open the ") + codec->name + " decoder");
    return decoder;
}

// Feeds every packet of the stream to the decoder and hands each decoded frame to onFrame.
template <typename OnFrame>
void decodeTrack(AVFormatContext& input, const AVStream& stream, AVCodecContext& decoder,
                 OnFrame onFrame) {
    PacketPtr packet = allocPacket();
    FramePtr frame = allocFrame();
    // Takes out all the frames that are ready. EAGAIN means the decoder wants another packet,
    // AVERROR_EOF that it is fully drained; neither is a failure.
    const auto drain = [&] {
        for (;;) {
            const int received = avcodec_receive_frame(&decoder, frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            check(received, "decoding failed");
            // The frame is reused for the next picture, so onFrame must copy whatever it keeps.
            onFrame(*frame);
            av_frame_unref(frame.get());
        }
    };
    for (;;) {
        const int read = av_read_frame(&input, packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        check(read, "cannot read a packet");
        if (packet->stream_index == stream.index) {
            const int sent = avcodec_send_packet(&decoder, packet.get());
            // The decoder holds its own reference to the data, so the packet is released before
            // check can throw. Emptying the decoder after each packet keeps the next send from
            // being refused with EAGAIN.
            av_packet_unref(packet.get());
            check(sent, "the decoder refused a packet");
            drain();
        } else {
            // av_read_frame hands over a reference for packets of other streams too, so these need
            // releasing as well.
            av_packet_unref(packet.get());
        }
    }
    // A null packet marks the end of input; without it the frames that the decoder holds back for
    // reordering would be lost.
    check(avcodec_send_packet(&decoder, nullptr), "cannot drain the decoder");
    drain();
}

// Gives NaN for a missing timestamp rather than a false time; 45000 in a 1/90000 time base gives
// 0.5.
double secondsOf(int64_t timestamp, AVRational timeBase) {
    return timestamp == AV_NOPTS_VALUE ? std::nan("")
                                       : static_cast<double>(timestamp) * av_q2d(timeBase);
}

}  // namespace

std::vector<DecodedFrame> readVideoFrames(const std::string& path, int videoTrackOrdinal) {
    InputPtr input = openInput(path);
    AVStream& stream = findTrack(*input, AVMEDIA_TYPE_VIDEO, videoTrackOrdinal);
    CodecContextPtr decoder = openDecoder(stream);
    PictureConverter toLuma(AV_PIX_FMT_GRAY8);
    std::vector<DecodedFrame> frames;
    decodeTrack(*input, stream, *decoder, [&](const AVFrame& frame) {
        // Any decoded format (10-bit, 4:4:4, ...) becomes 8-bit luma for the code reader.
        const AVFrame& luma = toLuma.convert(frame);
        // luma is overwritten by the next convert, so the index is read from it at once and only
        // numbers are stored.
        frames.push_back({secondsOf(frame.best_effort_timestamp, stream.time_base),
                          readFrameIndex(luma.data[0], luma.linesize[0], luma.width, luma.height)});
    });
    return frames;
}

DecodedAudio readAudio(const std::string& path, int audioTrackOrdinal) {
    InputPtr input = openInput(path);
    AVStream& stream = findTrack(*input, AVMEDIA_TYPE_AUDIO, audioTrackOrdinal);
    CodecContextPtr decoder = openDecoder(stream);
    DecodedAudio audio;
    // The opened decoder's rate and channel count become the reference that each frame is compared
    // with below.
    audio.sampleRate = decoder->sample_rate;
    audio.channels = decoder->ch_layout.nb_channels;
    audio.samples.resize(static_cast<size_t>(audio.channels));
    bool first = true;
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> converter(
        nullptr, [](SwrContext* c) { swr_free(&c); });
    decodeTrack(*input, stream, *decoder, [&](const AVFrame& frame) {
        // The converter is made at the first frame because it needs that frame's actual sample
        // format. A track that yields no frame leaves startSeconds at 0 and the channels empty.
        if (first) {
            audio.startSeconds = secondsOf(frame.best_effort_timestamp, stream.time_base);
            // A change of sample format only (same rate and layout), so the values stay exact.
            SwrContext* allocated = nullptr;
            check(swr_alloc_set_opts2(&allocated, &decoder->ch_layout, AV_SAMPLE_FMT_FLTP,
                                      frame.sample_rate, &decoder->ch_layout,
                                      static_cast<AVSampleFormat>(frame.format), frame.sample_rate,
                                      0, nullptr),
                  "cannot set up the sample converter");
            converter.reset(allocated);
            check(swr_init(converter.get()), "cannot set up the sample converter");
            first = false;
        }
        // The converter is set up for one rate and layout, and samples has one vector per channel,
        // so a change midway cannot be appended and throws.
        if (frame.ch_layout.nb_channels != audio.channels ||
            frame.sample_rate != audio.sampleRate) {
            throw std::runtime_error("the sound format changes within " + path);
        }
        const auto count = static_cast<size_t>(frame.nb_samples);
        std::vector<uint8_t*> outputs;
        for (auto& channel : audio.samples) {
            // Grow first, then take the pointer, since resize may move the data. With 2048 samples
            // present and a count of 1024, the vector grows to 3072 and the output starts at index
            // 2048.
            channel.resize(channel.size() + count);
            outputs.push_back(reinterpret_cast<uint8_t*>(channel.data() + channel.size() - count));
        }
        // Input and output counts match because the rate does not change, so the converter has no
        // resampling delay to flush at the end.
        check(swr_convert(converter.get(), outputs.data(), frame.nb_samples,
                          const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples),
              "cannot convert samples");
    });
    return audio;
}

int readRotationDegrees(const std::string& path, int videoTrackOrdinal) {
    InputPtr input = openInput(path);
    const AVStream& stream = findTrack(*input, AVMEDIA_TYPE_VIDEO, videoTrackOrdinal);
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) {
        return 0;
    }
    // av_display_rotation_get() gives the counter-clockwise angle: -90 for a phone held upright,
    // whose picture a player turns 90 degrees clockwise.
    const double counterClockwise =
        av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // A matrix from which no angle can be computed gives NaN and is treated like a missing one.
    if (std::isnan(counterClockwise)) {
        return 0;
    }
    // Negating turns the angle clockwise, and rounding snaps it to the nearest quarter turn: -88
    // gives 90, while 90 gives -90, which the next line wraps to 270.
    const int degrees = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    return ((degrees % 360) + 360) % 360;
}

std::vector<double> readKeyframeTimes(const std::string& path, int videoTrackOrdinal) {
    InputPtr input = openInput(path);
    const AVStream& stream = findTrack(*input, AVMEDIA_TYPE_VIDEO, videoTrackOrdinal);
    PacketPtr packet = allocPacket();
    std::vector<double> times;
    for (;;) {
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        check(read, "cannot read a packet");
        // The key flag is set on the packet by the demuxer, so keyframes are found without
        // decoding.
        if (packet->stream_index == stream.index && (packet->flags & AV_PKT_FLAG_KEY) != 0) {
            times.push_back(secondsOf(packet->pts, stream.time_base));
        }
        av_packet_unref(packet.get());
    }
    // Packets arrive in decoding order, which can differ from presentation order when frames are
    // reordered.
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace velora::fixtures
