#include "imaging/filters/YuvCoefficients.h"

#include <cmath>

#include "imaging/filters/HotLoop.h"

namespace imaging::kernels {
namespace {

std::int32_t fixed(double value) {
    return static_cast<std::int32_t>(std::lround(value * 65536.0));
}

}  // namespace

YuvCoefficients yuvCoefficients(YuvMatrix matrix, SampleRange range) {
    const double kr = matrix.red;
    const double kb = matrix.blue;
    const double kg = 1.0 - kr - kb;
    const bool video = range == SampleRange::video;
    // Video range: luma 16 .. 235 and chroma 16 .. 240 (±112 about 128) for 0 .. 255.
    const double lumaSpan = video ? 219.0 / 255.0 : 1.0;
    const double chromaSpan = video ? 224.0 / 255.0 : 1.0;
    YuvCoefficients c;
    c.lumaBlack = video ? 16 : 0;
    c.luma = fixed(1.0 / lumaSpan);
    c.crToRed = fixed(2.0 * (1.0 - kr) / chromaSpan);
    c.cbToGreen = fixed(2.0 * (1.0 - kb) * kb / kg / chromaSpan);
    c.crToGreen = fixed(2.0 * (1.0 - kr) * kr / kg / chromaSpan);
    c.cbToBlue = fixed(2.0 * (1.0 - kb) / chromaSpan);
    c.yr = fixed(kr * lumaSpan);
    c.yg = fixed(kg * lumaSpan);
    c.yb = fixed(kb * lumaSpan);
    c.ur = fixed(-kr / (2.0 * (1.0 - kb)) * chromaSpan);
    c.ug = fixed(-kg / (2.0 * (1.0 - kb)) * chromaSpan);
    c.ub = fixed(0.5 * chromaSpan);
    c.vr = fixed(0.5 * chromaSpan);
    c.vg = fixed(-kg / (2.0 * (1.0 - kr)) * chromaSpan);
    c.vb = fixed(-kb / (2.0 * (1.0 - kr)) * chromaSpan);
    return c;
}

// A term truncated to whole levels (1/65536 steps): libswscale's conversion to RGB, which the
// RGBA path takes, truncates each product of a sample and its coefficient before it adds them,
// and the looks keep the picture that path gives (half a level up shifts Noir's mid-tones).
std::int32_t wholeSteps(std::int32_t term) {
    return (term >> 16) * 65536;
}

// Each term goes to both pixels of the chroma sample's pair, so that the loops over pixels read
// them in step.
VELORA_HOT_LOOP void chromaTerms(const std::uint8_t* __restrict cb,
                                 const std::uint8_t* __restrict cr, int count, YuvCoefficients c,
                                 std::int32_t* __restrict red, std::int32_t* __restrict green,
                                 std::int32_t* __restrict blue) {
    for (int x = 0; x < count; ++x) {
        const std::int32_t u = cb[x] - 128;
        const std::int32_t v = cr[x] - 128;
        const std::int32_t r = wholeSteps(c.crToRed * v);
        const std::int32_t g = wholeSteps(-c.cbToGreen * u) + wholeSteps(-c.crToGreen * v);
        const std::int32_t b = wholeSteps(c.cbToBlue * u);
        red[2 * x] = r;
        red[2 * x + 1] = r;
        green[2 * x] = g;
        green[2 * x + 1] = g;
        blue[2 * x] = b;
        blue[2 * x + 1] = b;
    }
}

}  // namespace imaging::kernels
