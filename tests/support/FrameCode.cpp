/*
 * Paints a frame number into a picture as black and white blocks and reads it back from luma
 * alone. Painter and reader share bandRows and blockColumns, so a change of geometry reaches both,
 * but the bit order and the marker polarity are written out in each and must change together. The
 * reader averages the middle of each block and judges it against the two marker blocks, not
 * against fixed brightness levels.
 */
#include "FrameCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClipMaker.h"
#include "ClipReader.h"

namespace velora::fixtures {

namespace {

constexpr uint8_t kBlack = 16;  // limited ("TV") range luma
constexpr uint8_t kWhite = 235;
constexpr uint8_t kNeutralChroma = 128;

struct Span {
    int begin, end;
};

Span bandRows(int height) {
    return {height / 3, 2 * height / 3};
}

// Multiplying before dividing lets neighbours share an edge and the last block end exactly at
// width: for width 100, block 0 is 0 to 7, block 1 is 7 to 14 and block 13 is 92 to 100.
Span blockColumns(int block, int width) {
    return {block * width / kCodeBlocks, (block + 1) * width / kCodeBlocks};
}

// The middle half of a span: away from the edges that lossy coding and scaling smear.
Span centreOf(Span span) {
    const int margin = (span.end - span.begin) / 4;
    // A span of 8 loses 2 at each side and keeps 4. The max keeps at least one element, so the
    // mean never divides by zero.
    return {span.begin + margin, std::max(span.end - margin, span.begin + margin + 1)};
}

// 0 -> 0, 0.5 -> 1, 1 -> 0, periodic: a smooth ramp without the cost of a sine per pixel.
double triangle(double phase) {
    // floor also wraps negative phases, which the second track uses: -0.25 becomes 0.75 and gives
    // 0.5.
    return 1.0 - std::abs(2.0 * (phase - std::floor(phase)) - 1.0);
}

// Does not clamp, so callers must stay within 0 to 255; the ramps here span 38 to 218 and 60 to
// 190.
uint8_t toByte(double value) {
    return static_cast<uint8_t>(std::lround(value));
}

}  // namespace

void paintFrame(AVFrame& yuv444, int frameIndex, int trackOrdinal) {
    const int width = yuv444.width;
    const int height = yuv444.height;
    const int code = trackOrdinal * kTrackIndexOffset + frameIndex;
    // The second track moves the other way with its colours swapped, so it differs everywhere.
    const double direction = trackOrdinal == 0 ? 1.0 : -1.0;
    // One full cycle takes 48 frames, after which the background repeats; only the code band tells
    // such frames apart.
    const double phase = direction * frameIndex / 48.0;
    const Span band = bandRows(height);

    // This chroma depends on x alone, so it is computed once and reused for each row.
    std::vector<uint8_t> columnChroma(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        columnChroma[static_cast<size_t>(x)] =
            toByte(38.0 + 180.0 * triangle(static_cast<double>(x) / width - phase));
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* luma = yuv444.data[0] + static_cast<ptrdiff_t>(y) * yuv444.linesize[0];
        uint8_t* blue = yuv444.data[1] + static_cast<ptrdiff_t>(y) * yuv444.linesize[1];
        uint8_t* red = yuv444.data[2] + static_cast<ptrdiff_t>(y) * yuv444.linesize[2];
        if (y >= band.begin && y < band.end) {
            for (int block = 0; block < kCodeBlocks; ++block) {
                bool white = block == 0;
                if (block > 0 && block <= kIndexBits) {
                    // Block 1 shows bit 11 and block 12 shows bit 0, so code 5 turns blocks 10 and
                    // 12 white. Higher bits are not drawn: a code must stay below 4096 to read
                    // back unchanged. The last block matches neither condition and stays black as
                    // the end marker.
                    white = ((code >> (kIndexBits - block)) & 1) != 0;
                }
                const Span columns = blockColumns(block, width);
                for (int x = columns.begin; x < columns.end; ++x) {
                    luma[x] = white ? kWhite : kBlack;
                    blue[x] = kNeutralChroma;
                    red[x] = kNeutralChroma;
                }
            }
            continue;
        }
        const double row = static_cast<double>(y) / height;
        const uint8_t rowChroma = toByte(38.0 + 180.0 * triangle(3.0 * row + phase));
        for (int x = 0; x < width; ++x) {
            const double ramp = triangle(static_cast<double>(x) / width + 0.5 * row + phase);
            luma[x] = toByte(60.0 + 130.0 * ramp);
            const uint8_t columnValue = columnChroma[static_cast<size_t>(x)];
            blue[x] = trackOrdinal == 0 ? columnValue : rowChroma;
            red[x] = trackOrdinal == 0 ? rowChroma : columnValue;
        }
    }
}

int readFrameIndex(const uint8_t* luma, int linesize, int width, int height) {
    // Below two columns per block, or four rows of band, there is too little left to average.
    if (luma == nullptr || width < 2 * kCodeBlocks || height < 12) {
        return -1;
    }
    const Span rows = centreOf(bandRows(height));
    double means[kCodeBlocks];
    for (int block = 0; block < kCodeBlocks; ++block) {
        const Span columns = centreOf(blockColumns(block, width));
        long sum = 0;
        for (int y = rows.begin; y < rows.end; ++y) {
            const uint8_t* line = luma + static_cast<ptrdiff_t>(y) * linesize;
            for (int x = columns.begin; x < columns.end; ++x) {
                sum += line[x];
            }
        }
        means[block] =
            static_cast<double>(sum) / ((rows.end - rows.begin) * (columns.end - columns.begin));
    }
    // The markers set the threshold; a negative contrast means an inverted picture.
    const double contrast = means[0] - means[kCodeBlocks - 1];
    constexpr double kMinimumContrast = 40.0;
    if (std::abs(contrast) < kMinimumContrast) {
        return -1;
    }
    const double threshold = 0.5 * (means[0] + means[kCodeBlocks - 1]);
    int code = 0;
    for (int block = 1; block <= kIndexBits; ++block) {
        // Dividing by the signed contrast undoes inversion. With markers at 235 and 16 the
        // threshold is 125.5 and a white block gives 109.5 / 219 = 0.5; inverted, both signs flip
        // and it is still 0.5. An even blend of black and white gives 0 and is rejected below.
        const double distance = (means[block] - threshold) / contrast;  // +-0.5 when clean
        if (std::abs(distance) < 0.25) {
            return -1;  // neither black nor white: a blend of two frames, or no code at all
        }
        code = (code << 1) | (distance > 0 ? 1 : 0);
    }
    return code;
}

}  // namespace velora::fixtures
