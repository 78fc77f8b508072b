#include "imaging/filters/BoxCascade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/filters/FloatPixels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

// The lines a pass runs along hold elements of several floats, worked on side by side: along x,
// one pixel of each of several rows (16 floats: 4 RGBA rows or 16 single-channel rows); along y,
// a strip of 64 floats of one row. Side by side, the running sums keep the vector units busy
// instead of waiting on one another, and a strip stays in cache through all passes.
constexpr int kRowLanes = 16;
constexpr int kStripLanes = 64;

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
void boxPass(const float* __restrict in, float* __restrict out, int lo, int hi, BoxPass pass) {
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

// A row as floats: 8-bit rows are converted into `scratch`, float rows are used as they are.
const float* rowAsFloats(const float* row, int, float*) {
    return row;
}
const float* rowAsFloats(const std::uint8_t* row, int samples, float* scratch) {
    samplesToFloats(row, scratch, samples);
    return scratch;
}

// Writes a row of floats: into a float row directly, or through `scratch` into an 8-bit row.
template <typename Store>
void storeRow(float* row, int, float*, Store&& fill) {
    fill(row);
}
template <typename Store>
void storeRow(std::uint8_t* row, int samples, float* scratch, Store&& fill) {
    fill(scratch);
    floatsToSamples(scratch, row, samples);
}

void storeSamples(const float* from, float* to, int count) {
    std::memcpy(to, from, sizeof(float) * static_cast<std::size_t>(count));
}
void storeSamples(const float* from, std::uint8_t* to, int count) {
    floatsToSamples(from, to, count);
}

// Along x for Rows rows from `firstRow` on, side by side. `input` and `output` have row(y)
// (8-bit samples or floats); they may be the same plane.
template <int Rows, int Channels, typename Input, typename Output>
void blurRows(const Input& input, const Output& output, int firstRow,
              std::span<const BoxPass> passes, float* a, float* b) {
    constexpr int Lanes = Rows * Channels;
    constexpr std::size_t kPixelBytes = sizeof(float) * Channels;
    const int padding = paddingOf(passes);
    const int width = input.width;
    const int samples = width * Channels;
    for (int r = 0; r < Rows; ++r) {
        const float* row = rowAsFloats(input.row(firstRow + r), samples, b);
        float* line = a + r * Channels;
        for (int x = -padding; x < width + padding; ++x) {
            std::memcpy(line + (x + padding) * Lanes, row + std::clamp(x, 0, width - 1) * Channels,
                        kPixelBytes);
        }
    }
    const float* result = cascade<Lanes>(a, b, width + 2 * padding, passes);
    float* scratch = result == a ? b : a;
    for (int r = 0; r < Rows; ++r) {
        const float* line = result + padding * Lanes + r * Channels;
        storeRow(output.row(firstRow + r), samples, scratch, [&](float* row) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(row + x * Channels, line + x * Lanes, kPixelBytes);
            }
        });
    }
}

template <int Channels, typename Input, typename Output>
void blurAllRows(const Input& input, const Output& output, std::span<const BoxPass> passes,
                 float* a, float* b) {
    constexpr int kGroupRows = kRowLanes / Channels;
    int y = 0;
    for (; y + kGroupRows <= input.height; y += kGroupRows) {
        blurRows<kGroupRows, Channels>(input, output, y, passes, a, b);
    }
    for (; y < input.height; ++y) {
        blurRows<1, Channels>(input, output, y, passes, a, b);
    }
}

// Along y for the Lanes floats of every row from `offset` on; `output` may be `input`.
template <int Lanes, typename Output>
void blurColumns(FloatPlane input, const Output& output, int offset,
                 std::span<const BoxPass> passes, float* a, float* b) {
    const int padding = paddingOf(passes);
    const int height = input.height;
    for (int y = -padding; y < height + padding; ++y) {
        std::memcpy(a + (y + padding) * Lanes, input.row(std::clamp(y, 0, height - 1)) + offset,
                    sizeof(float) * Lanes);
    }
    const float* result = cascade<Lanes>(a, b, height + 2 * padding, passes);
    for (int y = 0; y < height; ++y) {
        storeSamples(result + (y + padding) * Lanes, output.row(y) + offset, Lanes);
    }
}

template <typename Output>
void blurAllColumns(FloatPlane input, const Output& output, std::span<const BoxPass> passes,
                    float* a, float* b) {
    const int rowFloats = input.width * input.channels;
    int offset = 0;
    for (; offset + kStripLanes <= rowFloats; offset += kStripLanes) {
        blurColumns<kStripLanes>(input, output, offset, passes, a, b);
    }
    for (; offset + 4 <= rowFloats; offset += 4) {
        blurColumns<4>(input, output, offset, passes, a, b);
    }
    for (; offset < rowFloats; ++offset) {
        blurColumns<1>(input, output, offset, passes, a, b);
    }
}

struct LineBuffers {
    float* a;
    float* b;
};

LineBuffers lineBuffers(int width, int height, std::span<const BoxPass> alongX,
                        std::span<const BoxPass> alongY, FilterWorkspace& workspace) {
    const int elements = std::max(width + 2 * paddingOf(alongX), height + 2 * paddingOf(alongY));
    const auto floats = static_cast<std::size_t>(elements) * kStripLanes;
    return {workspace.floats(Slot::second, floats).data(),
            workspace.floats(Slot::third, floats).data()};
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

void boxCascadeBlur(FloatPlane plane, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, FilterWorkspace& workspace) {
    const auto [a, b] = lineBuffers(plane.width, plane.height, alongX, alongY, workspace);
    if (!alongX.empty()) {
        if (plane.channels == kBytesPerPixel) {
            blurAllRows<kBytesPerPixel>(plane, plane, alongX, a, b);
        } else {
            blurAllRows<1>(plane, plane, alongX, a, b);
        }
    }
    if (!alongY.empty()) {
        blurAllColumns(plane, plane, alongY, a, b);
    }
}

void boxCascadeBlur(ConstImageView source, ImageView destination, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, FilterWorkspace& workspace) {
    const auto [a, b] = lineBuffers(source.width, source.height, alongX, alongY, workspace);
    if (alongY.empty()) {
        blurAllRows<kBytesPerPixel>(source, destination, alongX, a, b);
        return;
    }
    // Rows go from the 8-bit source into a float plane, columns from it to the 8-bit output:
    // the plane is written once and read once.
    const auto planeFloats = static_cast<std::size_t>(source.width) * kBytesPerPixel *
                             static_cast<std::size_t>(source.height);
    const FloatPlane plane{workspace.floats(Slot::first, planeFloats).data(), source.width,
                           source.height, kBytesPerPixel};
    blurAllRows<kBytesPerPixel>(source, plane, alongX, a, b);
    blurAllColumns(plane, destination, alongY, a, b);
}

}  // namespace imaging::kernels
