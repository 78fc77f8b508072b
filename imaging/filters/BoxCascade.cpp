#include "imaging/filters/BoxCascade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/filters/FloatPixels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

// Floats per element when blurring along y: 16 pixels of a row, wide enough for the vector units
// and narrow enough that a whole column strip stays in cache through all passes.
constexpr int kStripFloats = 64;

// Each pass reads one element beyond its box on either side.
int paddingOf(std::span<const BoxPass> passes) {
    int padding = 0;
    for (const BoxPass& pass : passes) {
        padding += pass.radius + 1;
    }
    return padding;
}

// One pass over a line of elements of Lanes floats. Reads elements [lo, hi) of `in`; writes
// elements [lo + radius + 1, hi − radius − 1) of `out`.
template <int Lanes>
void boxPass(const float* in, float* out, int lo, int hi, BoxPass pass) {
    const int r = pass.radius;
    const int begin = lo + r + 1;
    const int end = hi - r - 1;
    const float w = pass.endWeight;
    const float norm = 1.0f / (static_cast<float>(2 * r + 1) + 2.0f * w);
    float sum[Lanes] = {};
    for (int j = begin - r; j <= begin + r; ++j) {
        for (int k = 0; k < Lanes; ++k) {
            sum[k] += in[j * Lanes + k];
        }
    }
    if (w > 0.0f) {
        for (int i = begin; i < end; ++i) {
            const float* before = in + (i - r - 1) * Lanes;
            const float* leave = in + (i - r) * Lanes;
            const float* enter = in + (i + r + 1) * Lanes;
            float* o = out + i * Lanes;
            for (int k = 0; k < Lanes; ++k) {
                o[k] = (sum[k] + w * (before[k] + enter[k])) * norm;
                sum[k] += enter[k] - leave[k];
            }
        }
        return;
    }
    for (int i = begin; i < end; ++i) {
        const float* leave = in + (i - r) * Lanes;
        const float* enter = in + (i + r + 1) * Lanes;
        float* o = out + i * Lanes;
        for (int k = 0; k < Lanes; ++k) {
            o[k] = sum[k] * norm;
            sum[k] += enter[k] - leave[k];
        }
    }
}

// Runs all passes over a padded line of `count` elements held in `a`, using `b` as the other
// buffer; returns the buffer holding the result, valid over [padding, count − padding).
template <int Lanes>
const float* cascade(float* a, float* b, int count, std::span<const BoxPass> passes) {
    int lo = 0;
    int hi = count;
    for (const BoxPass& pass : passes) {
        boxPass<Lanes>(a, b, lo, hi, pass);
        lo += pass.radius + 1;
        hi -= pass.radius + 1;
        std::swap(a, b);
    }
    return a;
}

// Along x, one row at a time; `store` receives each finished row of 4 × width floats.
template <typename Store>
void blurRows(ConstImageView source, std::span<const BoxPass> passes, float* a, float* b,
              Store&& store) {
    const int padding = paddingOf(passes);
    const int width = source.width;
    for (int y = 0; y < source.height; ++y) {
        float* inside = a + padding * kBytesPerPixel;
        samplesToFloats(source.row(y), inside, width * kBytesPerPixel);
        for (int p = 1; p <= padding; ++p) {
            std::memcpy(inside - p * kBytesPerPixel, inside, kBytesPerPixel * sizeof(float));
            std::memcpy(inside + (width - 1 + p) * kBytesPerPixel,
                        inside + (width - 1) * kBytesPerPixel, kBytesPerPixel * sizeof(float));
        }
        const float* result = cascade<kBytesPerPixel>(a, b, width + 2 * padding, passes);
        store(y, result + padding * kBytesPerPixel);
    }
}

// Along y over an image of floats, one strip of Lanes floats at a time; the last strip overlaps
// its neighbour when the row does not divide evenly (it writes the same values twice).
template <int Lanes>
void blurColumns(const float* image, ImageView destination, std::span<const BoxPass> passes,
                 float* a, float* b) {
    const int padding = paddingOf(passes);
    const int height = destination.height;
    const int rowFloats = destination.width * kBytesPerPixel;
    for (int start = 0; start < rowFloats; start += Lanes) {
        const int offset = std::min(start, rowFloats - Lanes);
        for (int y = -padding; y < height + padding; ++y) {
            const float* from = image + std::clamp(y, 0, height - 1) * rowFloats + offset;
            std::memcpy(a + (y + padding) * Lanes, from, Lanes * sizeof(float));
        }
        const float* result = cascade<Lanes>(a, b, height + 2 * padding, passes);
        for (int y = 0; y < height; ++y) {
            floatsToSamples(result + (y + padding) * Lanes, destination.row(y) + offset, Lanes);
        }
    }
}

}  // namespace

std::array<BoxPass, 3> gaussianPasses(double sigma) {
    // A plain box of radius r has variance r(r + 1)/3. Two equal boxes take about two thirds of
    // the variance; the third, with end weights, takes exactly what is left.
    const double variance = sigma * sigma;
    int r = 0;
    while ((r + 1) * (r + 2) <= variance) {
        ++r;
    }
    const double rest = variance - 2.0 * r * (r + 1) / 3.0;
    int last = 0;
    while ((last + 1) * (last + 2) / 3.0 <= rest) {
        ++last;
    }
    const double sumOfSquares = last * (last + 1) * (2.0 * last + 1) / 3.0;
    const double endWeight =
        (rest * (2 * last + 1) - sumOfSquares) / (2.0 * (last + 1) * (last + 1) - 2.0 * rest);
    return {{{r, 0.0f}, {r, 0.0f}, {last, static_cast<float>(endWeight)}}};
}

void boxCascadeBlur(ConstImageView source, ImageView destination, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, FilterWorkspace& workspace) {
    const int width = source.width;
    const int height = source.height;
    const auto lineFloats =
        static_cast<std::size_t>(std::max((width + 2 * paddingOf(alongX)) * kBytesPerPixel,
                                          (height + 2 * paddingOf(alongY)) * kStripFloats));
    float* a = workspace.floats(Slot::second, lineFloats).data();
    float* b = workspace.floats(Slot::third, lineFloats).data();
    const int rowFloats = width * kBytesPerPixel;

    if (alongY.empty()) {
        blurRows(source, alongX, a, b, [&](int y, const float* row) {
            floatsToSamples(row, destination.row(y), rowFloats);
        });
        return;
    }
    float* image =
        workspace.floats(Slot::first, static_cast<std::size_t>(rowFloats) * height).data();
    blurRows(source, alongX, a, b, [&](int y, const float* row) {
        std::memcpy(image + y * rowFloats, row,
                    static_cast<std::size_t>(rowFloats) * sizeof(float));
    });
    if (rowFloats >= kStripFloats) {
        blurColumns<kStripFloats>(image, destination, alongY, a, b);
    } else {
        blurColumns<kBytesPerPixel>(image, destination, alongY, a, b);
    }
}

}  // namespace imaging::kernels
