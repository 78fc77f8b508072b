#pragma once
// Planes of YUV pictures: one 8-bit sample per pixel, rows top to bottom in memory. A 4:2:0
// picture has three: luma (Y) at full size, and the two chroma planes (Cb, Cr) at half its width
// and height, rounded up. The views borrow memory someone else owns (a decoded or an encoder's
// frame). Plain data: any thread, one writer at a time.
#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/Image.h"

namespace imaging {

struct PlaneView {
    std::uint8_t* samples = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t strideBytes = 0;  // from one row's start to the next; at least the width

    std::uint8_t* row(int y) const { return samples + y * strideBytes; }
};

struct ConstPlaneView {
    const std::uint8_t* samples = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t strideBytes = 0;

    ConstPlaneView() = default;
    ConstPlaneView(const std::uint8_t* samples_, int width_, int height_, std::ptrdiff_t stride)
        : samples(samples_), width(width_), height(height_), strideBytes(stride) {}
    ConstPlaneView(const PlaneView& view)  // NOLINT(google-explicit-constructor): views narrow
        : ConstPlaneView(view.samples, view.width, view.height, view.strideBytes) {}

    const std::uint8_t* row(int y) const { return samples + y * strideBytes; }
};

inline constexpr int kLumaPlane = 0;
inline constexpr int kPlaneCount = 3;

// Which samples' scale a picture uses: luma 16..235 and chroma 16..240 (video), or 0..255.
enum class SampleRange { video, full };

// The matrix between R'G'B' and the YUV samples, by its luma weights of red and blue (green's is
// the rest): BT.709's unless said otherwise; BT.601's are 0.299 and 0.114, BT.2020's 0.2627 and
// 0.0593.
struct YuvMatrix {
    double red = 0.2126;
    double blue = 0.0722;
};

struct Planes420 {
    std::array<PlaneView, kPlaneCount> planes;
};

struct ConstPlanes420 {
    std::array<ConstPlaneView, kPlaneCount> planes;
    SampleRange range = SampleRange::video;
    YuvMatrix matrix;
};

// True when every plane's size and stride describe memory a filter may walk, and the chroma
// planes have half the luma's size, rounded up.
bool isWellFormed(const ConstPlanes420& picture);
bool isWellFormed(const Planes420& picture);

// Copies `rows` of a plane into the same rows of another as wide.
void copySamples(ConstPlaneView source, PlaneView destination, RowRange rows);

}  // namespace imaging
