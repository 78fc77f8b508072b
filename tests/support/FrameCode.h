// The picture of a test frame: a band of black and white blocks across the middle that spells the
// frame's index, on a coloured background that moves from frame to frame. Any thread.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace velora::fixtures {

// The band holds kCodeBlocks equal blocks from the left edge to the right edge, between 1/3 and 2/3
// of the height: a white marker, the index in kIndexBits bits (most significant first, white = 1)
// and a black marker. Proportional geometry lets a reader find the blocks at any picture size; the
// markers give the reader its threshold and polarity.
inline constexpr int kIndexBits = 12;
inline constexpr int kCodeBlocks = kIndexBits + 2;

// Paints picture frameIndex of picture track trackOrdinal into a writable 8-bit yuv444p frame.
void paintFrame(AVFrame& yuv444, int frameIndex, int trackOrdinal);

}  // namespace velora::fixtures
