#pragma once
// One of libavcodec's bit-stream filters (h264_metadata, hevc_metadata, …) over a stream's
// compressed packets: configured by name and options, it rewrites the stream's header (the
// parameters it gives) and each packet. One thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"

extern "C" {
#include <libavcodec/bsf.h>
}

namespace media {

struct BsfFreer {
    void operator()(AVBSFContext* context) const { av_bsf_free(&context); }
};
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFreer>;

class BitstreamFilter {
  public:
    // Filters packets of a stream described by `input` (times in `timeBase`); `options` are the
    // filter's own (name → value as the ffmpeg command line writes it). Gives nothing and fills
    // `error` when the filter is missing, an option is unknown or the stream is refused.
    static std::unique_ptr<BitstreamFilter> create(
        const std::string& name, const AVCodecParameters* input, AVRational timeBase,
        const std::map<std::string, std::string>& options, MediaError* error);

    // The stream's parameters after the filter (its header rewritten).
    const AVCodecParameters* parameters() const { return context_->par_out; }
    AVRational timeBase() const { return context_->time_base_out; }

    using Sink = std::function<bool(AVPacket* packet)>;
    // Takes the packet's contents and hands each packet the filter gives to `sink`; nullptr
    // drains the filter at the end. False when the filter or the sink failed.
    bool filter(AVPacket* packet, const Sink& sink, MediaError* error);

  private:
    explicit BitstreamFilter(BsfPtr context) : context_(std::move(context)) {}

    BsfPtr context_;
    PacketPtr output_ = makePacket();
};

}  // namespace media
