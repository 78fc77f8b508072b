#pragma once
// Shows HDR pictures (HLG or PQ, BT.2020) on an SDR screen: the preview and the stills turn them
// into SDR BT.709 with ffmpeg's zscale and tonemap filters (linear light, BT.709 primaries, a
// tone curve, BT.709 transfer), so they look as the phone showed them rather than dark or
// washed out. Exports keep HDR with its tags (README: what players make of either).
// One thread at a time.
#include "media/FfmpegHandles.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace media {

// Whether a picture is tagged with an HDR transfer (HLG or PQ).
bool isHdr(const AVFrame& frame);

class HdrToSdr {
  public:
    HdrToSdr();
    ~HdrToSdr();
    HdrToSdr(const HdrToSdr&) = delete;
    HdrToSdr& operator=(const HdrToSdr&) = delete;

    // `frame` as an SDR BT.709 picture of `width` × `height` (8-bit planar RGB); nothing when
    // the conversion cannot be set up.
    FramePtr convert(const AVFrame& frame, int width, int height);

  private:
    bool configure(const AVFrame& frame, int width, int height);

    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    // What the graph was made for.
    int inputWidth_ = 0;
    int inputHeight_ = 0;
    int inputFormat_ = -1;
    int inputTransfer_ = -1;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
};

}  // namespace media
