#pragma once
// How a picture's YUV samples map to RGB, read from its tags the way players read them: the
// matrix (BT.601, BT.709, BT.2020) and the range (16..235 or 0..255). Every conversion between
// YUV and RGBA uses it, so that the preview, the filters and the encoded result agree on colour.
// Any thread.
#include <utility>

#include "media/Asset.h"
#include "media/FfmpegHandles.h"

namespace media {

// libswscale's SWS_CS_* matrix for pictures tagged `space`; untagged pictures follow the
// convention: HD (at least 720 rows) BT.709, smaller ones BT.601.
int swsColourMatrix(AVColorSpace space, int height);

// The luma weights of red and blue of a libswscale SWS_CS_* matrix (green's is the rest).
std::pair<double, double> lumaWeights(int swsMatrix);

// Whether the samples use the full 0..255 range (JPEG) rather than 16..235.
bool isFullRange(AVColorRange range, AVPixelFormat format);

// A stream's colour description as a track keeps it; values FFmpeg has no name for (damaged
// streams) read as unspecified.
PictureColour colourOf(const AVCodecParameters& parameters);

// Which end of a scaler between YUV and RGBA is the YUV one.
enum class YuvEnd { source, destination };

// Tells a scaler between YUV and RGBA which matrix and range its YUV end uses (the RGB end keeps
// swscale's default: asking for full range there darkens greys).
void setYuvSide(SwsContext* scaler, YuvEnd yuvEnd, int swsMatrix, bool fullRange);

}  // namespace media
