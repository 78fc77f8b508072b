#pragma once
// Encodes pictures of any decoded format and size to 8-bit 4:2:0 H.264, optionally passing each
// picture through a per-frame RGBA handler first. One thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "media/ExportSession.h"
#include "media/FfmpegHandles.h"
#include "media/export/PacketDrain.h"

namespace media {

struct VideoEncoderSettings {
    int width = 0;  // of the source; odd sizes are rounded up to even for 4:2:0
    int height = 0;
    double frameRate = 30;  // average output rate, a hint for rate control
    const AVCodecParameters* colourSource = nullptr;  // colour description to keep, if any
    int64_t averageBitRate = 0;  // bits per second; 0 encodes at the preset's constant quality
    // To match another stream's: an x264 profile name ("main") and x264 options ("level=40:...").
    std::string x264Profile;
    std::string x264Params;
};

class VideoEncoder {
  public:
    static std::unique_ptr<VideoEncoder> create(const VideoEncoderSettings& settings,
                                                bool globalHeader, MediaError* error);

    AVCodecContext* context() const { return encoder_.get(); }
    void setFrameHandler(VideoFrameHandler handler) { handler_ = std::move(handler); }
    // Encodes `source` shown from `time` for `duration` (output times).
    bool encode(const AVFrame* source, Time time, Time duration, const PacketSink& sink,
                MediaError* error);
    bool flush(const PacketSink& sink, MediaError* error);

  private:
    VideoEncoder() = default;
    bool convert(const AVFrame* source, Time time);
    bool drain(const PacketSink& sink, MediaError* error);

    CodecContextPtr encoder_;
    FramePtr converted_;
    FramePtr rgba_;
    SwsPtr toEncoder_;
    SwsPtr toRgba_;
    SwsPtr fromRgba_;
    VideoFrameHandler handler_;
    std::map<int64_t, int64_t> durationByPts_;  // encoder ticks
    PacketPtr packet_;
};

}  // namespace media
