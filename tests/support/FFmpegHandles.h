// RAII owners for the FFmpeg objects of the fixture code, and the helper that turns FFmpeg error
// codes into exceptions with readable text. Any thread; the objects are not shared.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace velora::fixtures {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct InputDeleter {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
// Closes the output file (when the muxer opened one) and frees the muxer.
struct OutputDeleter {
    void operator()(AVFormatContext* output) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;

FramePtr allocFrame();
PacketPtr allocPacket();

// FFmpeg's text for an error code.
std::string errorText(int code);

// Returns code when it is not an error; otherwise throws std::runtime_error("<what>: <text>").
int check(int code, const std::string& what);

}  // namespace velora::fixtures
