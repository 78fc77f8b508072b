#include "imaging/filters/BoxCascade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/filters/FloatPixels.h"
#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Luma.h"
#include "imaging/filters/RowInterleave.h"

// How the work is laid out, so that nothing bigger than a few hundred kilobytes is touched twice:
//  - The picture is cut into bands of columns (1024 floats wide) and each band is blurred on its
//    own; along x a band reads the columns beyond its edges that its passes reach.
//  - Along x, rows go side by side in groups (4 RGBA rows or 16 luma rows, 16 floats per line
//    element), so that running sums of different rows overlap in the vector units instead of
//    waiting on one another.
//  - Along y, rows stream through the passes top to bottom; each pass keeps in a ring just the
//    2·radius + 3 rows of its input that its box can still reach, and a running sum row.

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr int kLineLanes = kInterleavedRows;
constexpr int kBandFloats = 1024;
// From one stored row of a band to the next: a little more than the band, so that rows read
// together (sixteen of a group, the rows of a ring) do not all fall on the same cache sets.
constexpr int kRowPitch = kBandFloats + 16;

// Each pass reads one element beyond its box on either side.
int reachOf(std::span<const BoxPass> passes) {
    int reach = 0;
    for (const BoxPass& pass : passes) {
        reach += pass.radius + 1;
    }
    return reach;
}

// One pass along x over a line of elements of kLineLanes floats. Reads elements [lo, hi) of
// `in`; writes elements [lo + radius + 1, hi − radius − 1) of `out`.
VELORA_HOT_LOOP void boxPass(const float* __restrict in, float* __restrict out, int lo, int hi,
                             BoxPass pass) {
    constexpr int Lanes = kLineLanes;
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
}

// One output row of a pass along y: out = (sum + w·(before + enter))·norm, then the sum moves
// on by one row (adds `enter`, drops `leave`).
VELORA_HOT_LOOP void columnStep(float* __restrict sum, const float* __restrict before,
                                const float* __restrict leave, const float* __restrict enter,
                                float* __restrict out, float w, float norm, int count) {
    for (int k = 0; k < count; ++k) {
        out[k] = (sum[k] + w * (before[k] + enter[k])) * norm;
        sum[k] += enter[k] - leave[k];
    }
}

VELORA_HOT_LOOP void addRow(float* __restrict sum, const float* __restrict row, int count) {
    for (int k = 0; k < count; ++k) {
        sum[k] += row[k];
    }
}

// The samples a blur reads: RGBA pixels (all four channels, or their luma) or one plane.
struct BlurSource {
    enum class Layout { rgba, lumaOfRgba, plane };

    const std::uint8_t* samples;
    std::ptrdiff_t strideBytes;
    int width;
    int height;
    Layout layout;

    const std::uint8_t* row(int y) const { return samples + y * strideBytes; }
    int bytesPerPixel() const { return layout == Layout::plane ? 1 : kBytesPerPixel; }
};

class CascadeBlur {
  public:
    CascadeBlur(BlurSource source, RowRange rows, std::span<const BoxPass> alongX,
                std::span<const BoxPass> alongY, const BlurredRowSink& sink,
                FilterWorkspace& workspace)
        : source_(source),
          rows_(rows),
          channels_(source.layout == BlurSource::Layout::rgba ? kBytesPerPixel : 1),
          groupRows_(kLineLanes / channels_),
          alongX_(alongX),
          sink_(sink),
          reachX_(reachOf(alongX)),
          reachY_(reachOf(alongY)),
          bandPixels_(std::min(source.width, kBandFloats / channels_)) {
        // Two lines for the passes along x; rows of one band: the current group's, the last
        // output row, and per pass along y a ring of 2·radius + 3 rows and a running sum.
        const auto lineFloats = static_cast<std::size_t>(bandPixels_ + 2 * reachX_) * kLineLanes;
        std::size_t rowCount = static_cast<std::size_t>(groupRows_) + 1;
        for (const BoxPass& pass : alongY) {
            rowCount += static_cast<std::size_t>(2 * pass.radius + 3) + 1;
        }
        float* next = workspace.floats(Slot::first, 2 * lineFloats + rowCount * kRowPitch).data();
        lineA_ = next;
        lineB_ = next + lineFloats;
        next += 2 * lineFloats;
        const auto take = [&](int count) {
            float* rowsStart = next;
            next += static_cast<std::ptrdiff_t>(count) * kRowPitch;
            return rowsStart;
        };
        group_ = take(groupRows_);
        output_ = take(1);
        int firstInput = rows.first - reachY_;
        for (const BoxPass& pass : alongY) {
            const int ringRows = 2 * pass.radius + 3;
            stages_.push_back({pass, firstInput, ringRows, take(ringRows), take(1)});
            firstInput += pass.radius + 1;
        }
    }

    void run() {
        for (int first = 0; first < source_.width; first += bandPixels_) {
            band_ = {first, std::min(bandPixels_, source_.width - first)};
            bandFloats_ = band_.pixels * channels_;
            groupFirstRow_ = -1;
            if (stages_.empty()) {
                for (int y = rows_.first; y < rows_.end; ++y) {
                    sink_(y, band_.firstPixel, band_.pixels, rowAlongX(y));
                }
                continue;
            }
            for (int t = rows_.first - reachY_; t < rows_.end + reachY_; ++t) {
                const float* row = rowAlongX(std::clamp(t, 0, source_.height - 1));
                std::memcpy(stages_.front().slot(t), row, sizeof(float) * bandFloats_);
                received(0, t);
            }
        }
    }

  private:
    struct Band {
        int firstPixel = 0;
        int pixels = 0;
    };

    struct Stage {
        BoxPass pass;
        int firstInput;  // index of the first row it receives
        int ringRows;
        float* ring;
        float* sum;

        float* slot(int t) const {
            return ring + static_cast<std::ptrdiff_t>((t - firstInput) % ringRows) * kRowPitch;
        }
    };

    // Row y of the band blurred along x; computes the group of rows holding it when needed.
    const float* rowAlongX(int y) {
        if (groupFirstRow_ < 0 || y < groupFirstRow_ || y >= groupFirstRow_ + groupRows_) {
            groupFirstRow_ = y;
            if (channels_ == kBytesPerPixel) {
                blurGroup<kBytesPerPixel>();
            } else {
                blurGroup<1>();
            }
        }
        return group_ + static_cast<std::ptrdiff_t>(y - groupFirstRow_) * kRowPitch;
    }

    // The group's rows side by side along one line, with the columns the passes reach beyond
    // the band (repeating the picture's edge pixels where the band meets it), then all passes.
    template <int Channels>
    void blurGroup() {
        constexpr int kRows = kLineLanes / Channels;
        constexpr std::size_t kPixelBytes = sizeof(float) * Channels;
        const int width = source_.width;
        const int lineStart = band_.firstPixel - reachX_;
        const int count = band_.pixels + 2 * reachX_;
        const int readFirst = std::max(lineStart, 0);
        const int readEnd = std::min(lineStart + count, width);
        float* converted = lineB_;  // free until the passes start
        if constexpr (Channels == 1) {
            if (source_.layout == BlurSource::Layout::plane) {
                // Samples straight into the line, sixteen rows at a time, then all to floats.
                const std::uint8_t* rows[kInterleavedRows];
                for (int r = 0; r < kRows; ++r) {
                    rows[r] = source_.row(std::min(groupFirstRow_ + r, source_.height - 1));
                }
                auto* interleaved = reinterpret_cast<std::uint8_t*>(lineB_);
                interleaveRows(rows, lineStart, count, readFirst, readEnd, interleaved);
                samplesToFloats(interleaved, lineA_, count * kLineLanes);
            }
        }
        for (int r = 0; r < kRows && source_.layout != BlurSource::Layout::plane; ++r) {
            const std::uint8_t* row =
                source_.row(std::min(groupFirstRow_ + r, source_.height - 1)) +
                readFirst * source_.bytesPerPixel();
            if (source_.layout == BlurSource::Layout::lumaOfRgba) {
                lumaOfPixels(row, converted, readEnd - readFirst);
            } else {
                samplesToFloats(row, converted, (readEnd - readFirst) * Channels);
            }
            for (int i = 0; i < count; ++i) {
                const int x = std::clamp(lineStart + i, readFirst, readEnd - 1) - readFirst;
                std::memcpy(lineA_ + i * kLineLanes + r * Channels, converted + x * Channels,
                            kPixelBytes);
            }
        }
        float* in = lineA_;
        float* out = lineB_;
        int lo = 0;
        int hi = count;
        for (const BoxPass& pass : alongX_) {
            boxPass(in, out, lo, hi, pass);
            lo += pass.radius + 1;
            hi -= pass.radius + 1;
            std::swap(in, out);
        }
        if constexpr (Channels == 1) {
            float* rows[kInterleavedRows];
            for (int r = 0; r < kRows; ++r) {
                rows[r] = group_ + static_cast<std::ptrdiff_t>(r) * kRowPitch;
            }
            deinterleaveRows(in + reachX_ * kLineLanes, band_.pixels, rows);
            return;
        }
        for (int r = 0; r < kRows; ++r) {
            float* row = group_ + static_cast<std::ptrdiff_t>(r) * kRowPitch;
            for (int x = 0; x < band_.pixels; ++x) {
                std::memcpy(row + x * Channels, in + (reachX_ + x) * kLineLanes + r * Channels,
                            kPixelBytes);
            }
        }
    }

    // Stage k has its input row t: emit its next output row once the box can see all of it.
    void received(std::size_t k, int t) {
        Stage& stage = stages_[k];
        const int r = stage.pass.radius;
        const int y = t - r - 1;
        if (y - r - 1 < stage.firstInput) {
            return;
        }
        if (y - r - 1 == stage.firstInput) {
            std::fill_n(stage.sum, bandFloats_, 0.0f);
            for (int j = y - r; j <= y + r; ++j) {
                addRow(stage.sum, stage.slot(j), bandFloats_);
            }
        }
        const bool last = k + 1 == stages_.size();
        float* out = last ? output_ : stages_[k + 1].slot(y);
        const float w = stage.pass.endWeight;
        const float norm = 1.0f / (static_cast<float>(2 * r + 1) + 2.0f * w);
        columnStep(stage.sum, stage.slot(y - r - 1), stage.slot(y - r), stage.slot(y + r + 1), out,
                   w, norm, bandFloats_);
        if (last) {
            sink_(y, band_.firstPixel, band_.pixels, out);
        } else {
            received(k + 1, y);
        }
    }

    BlurSource source_;
    RowRange rows_;
    int channels_;
    int groupRows_;
    std::span<const BoxPass> alongX_;
    const BlurredRowSink& sink_;
    int reachX_;
    int reachY_;
    int bandPixels_;
    float* lineA_ = nullptr;
    float* lineB_ = nullptr;
    float* group_ = nullptr;
    float* output_ = nullptr;
    std::vector<Stage> stages_;
    Band band_;
    int bandFloats_ = 0;
    int groupFirstRow_ = -1;
};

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

BoxPass scaledPass(BoxPass pass, double scale) {
    // Full weight over 2r + 1 pixels and w on either side spans 2r + 1 + 2w; scaled, as whole
    // pixels and an end weight below 1.
    const double span = std::max(
        1.0, (2.0 * pass.radius + 1.0 + 2.0 * static_cast<double>(pass.endWeight)) * scale);
    const int radius = static_cast<int>((span - 1.0) / 2.0);
    return {radius, static_cast<float>((span - (2.0 * radius + 1.0)) / 2.0)};
}

BoxPass halfSizePass(BoxPass pass) {
    return scaledPass(pass, 0.5);
}

void boxCascadeBlur(ConstImageView source, BlurredSamples samples, RowRange rows,
                    std::span<const BoxPass> alongX, std::span<const BoxPass> alongY,
                    const BlurredRowSink& sink, FilterWorkspace& workspace) {
    if (source.width == 0 || rows.count() <= 0) {
        return;
    }
    const BlurSource input{source.pixels, source.strideBytes, source.width, source.height,
                           samples == BlurredSamples::rgba ? BlurSource::Layout::rgba
                                                           : BlurSource::Layout::lumaOfRgba};
    CascadeBlur(input, rows, alongX, alongY, sink, workspace).run();
}

void boxCascadeBlur(ConstImageView source, ImageView destination, RowRange rows,
                    std::span<const BoxPass> alongX, std::span<const BoxPass> alongY,
                    FilterWorkspace& workspace) {
    boxCascadeBlur(
        source, BlurredSamples::rgba, rows, alongX, alongY,
        [&](int y, int firstPixel, int pixels, const float* blurred) {
            floatsToSamples(blurred, destination.row(y) + firstPixel * kBytesPerPixel,
                            pixels * kBytesPerPixel);
        },
        workspace);
}

void boxCascadeBlur(ConstPlaneView source, RowRange rows, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, const BlurredRowSink& sink,
                    FilterWorkspace& workspace) {
    if (source.width == 0 || rows.count() <= 0) {
        return;
    }
    const BlurSource input{source.samples, source.strideBytes, source.width, source.height,
                           BlurSource::Layout::plane};
    CascadeBlur(input, rows, alongX, alongY, sink, workspace).run();
}

void boxCascadeBlur(ConstPlaneView source, PlaneView destination, RowRange rows,
                    std::span<const BoxPass> alongX, std::span<const BoxPass> alongY,
                    FilterWorkspace& workspace) {
    boxCascadeBlur(
        source, rows, alongX, alongY,
        [&](int y, int firstPixel, int pixels, const float* blurred) {
            floatsToSamples(blurred, destination.row(y) + firstPixel, pixels);
        },
        workspace);
}

}  // namespace imaging::kernels
