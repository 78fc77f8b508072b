#include "media/HdrToSdr.h"

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace media {
namespace {

// From linear light (BT.2020) to SDR BT.709 RGB.
constexpr const char* kSdrChain =
    "zscale=p=bt709,tonemap=mobius:param=0.8:desat=0,zscale=t=bt709:m=bt709:r=full";

}  // namespace

bool isHdr(const AVFrame& frame) {
    return frame.color_trc == AVCOL_TRC_ARIB_STD_B67 || frame.color_trc == AVCOL_TRC_SMPTE2084;
}

HdrToSdr::HdrToSdr() = default;

HdrToSdr::~HdrToSdr() {
    avfilter_graph_free(&graph_);
}

bool HdrToSdr::configure(const AVFrame& frame, int width, int height) {
    if (graph_ && frame.width == inputWidth_ && frame.height == inputHeight_ &&
        frame.format == inputFormat_ && frame.color_trc == inputTransfer_ &&
        width == outputWidth_ && height == outputHeight_) {
        return true;
    }
    avfilter_graph_free(&graph_);
    source_ = nullptr;
    sink_ = nullptr;
    graph_ = avfilter_graph_alloc();
    if (!graph_) {
        return false;
    }
    const std::string bufferArguments =
        "video_size=" + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
        ":pix_fmt=" + std::to_string(frame.format) + ":time_base=1/1:pixel_aspect=1/1";
    // Scaled first (in linear light, at the size shown: a preview costs little), then
    // tone-mapped with SDR white at 100 nits. The Möbius curve stays linear up to 80 % and rolls
    // the highlights off above: measured on SDR pictures made HDR, it shows them within 5 to 7
    // levels where Hable's curve darkens them by 40 (README, "HDR footage").
    const std::string chain = "zscale=w=" + std::to_string(width) + ":h=" + std::to_string(height) +
                              ":t=linear:npl=100,format=gbrpf32le," + kSdrChain + ",format=gbrp";
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool made = outputs && inputs &&
                avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in",
                                             bufferArguments.c_str(), nullptr, graph_) >= 0 &&
                avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out",
                                             nullptr, nullptr, graph_) >= 0;
    if (made) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        made = avfilter_graph_parse_ptr(graph_, chain.c_str(), &inputs, &outputs, nullptr) >= 0 &&
               avfilter_graph_config(graph_, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!made) {
        avfilter_graph_free(&graph_);
        return false;
    }
    inputWidth_ = frame.width;
    inputHeight_ = frame.height;
    inputFormat_ = frame.format;
    inputTransfer_ = frame.color_trc;
    outputWidth_ = width;
    outputHeight_ = height;
    return true;
}

FramePtr HdrToSdr::convert(const AVFrame& frame, int width, int height) {
    if (!configure(frame, width, height)) {
        return nullptr;
    }
    FramePtr input = makeFrame();
    if (!input || av_frame_ref(input.get(), &frame) < 0) {
        return nullptr;
    }
    input->pts = 0;
    FramePtr output = makeFrame();
    if (!output || av_buffersrc_add_frame(source_, input.get()) < 0 ||
        av_buffersink_get_frame(sink_, output.get()) < 0) {
        avfilter_graph_free(&graph_);  // made again for the next picture
        return nullptr;
    }
    return output;
}

}  // namespace media
