#include "media/interpolation/PlaneWarp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace media::interpolation {
namespace {

template <typename Sample>
const Sample* rowOf(const Plane& plane, int y) {
    return reinterpret_cast<const Sample*>(plane.data + plane.stride * y);
}

template <typename Sample>
Sample* writableRowOf(const Plane& plane, int y) {
    return reinterpret_cast<Sample*>(plane.data + plane.stride * y);
}

// Bilinear read of a plane at (x, y), clamped to its edges.
template <typename Sample>
[[gnu::always_inline]] inline float samplePlane(const Plane& plane, float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(plane.width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(plane.height - 1));
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, plane.width - 1);
    const int y1 = std::min(y0 + 1, plane.height - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const Sample* top = rowOf<Sample>(plane, y0);
    const Sample* bottom = rowOf<Sample>(plane, y1);
    const float upper = static_cast<float>(top[x0]) +
                        (static_cast<float>(top[x1]) - static_cast<float>(top[x0])) * fx;
    const float lower = static_cast<float>(bottom[x0]) +
                        (static_cast<float>(bottom[x1]) - static_cast<float>(bottom[x0])) * fx;
    return upper + (lower - upper) * fy;
}

// Where a plane's pixel centre falls in the working field, along one axis: the lower neighbour
// and the share of the upper one.
struct AxisStep {
    int index = 0;
    int next = 0;
    float share = 0;
};

AxisStep axisStep(int position, float scale, int workingLength) {
    const float working = std::clamp((static_cast<float>(position) + 0.5f) / scale - 0.5f, 0.0f,
                                     static_cast<float>(workingLength - 1));
    AxisStep step;
    step.index = static_cast<int>(working);
    step.next = std::min(step.index + 1, workingLength - 1);
    step.share = working - static_cast<float>(step.index);
    return step;
}

// The field at a plane's pixels: (toward first x, y, toward second x, y) in the plane's pixels,
// and the first picture's weight.
struct FieldValue {
    float v[5];
};

class FieldSampler {
  public:
    FieldSampler(const InBetweenField& field, const Plane& plane)
        : field_(field),
          scaleX_(static_cast<float>(plane.width) / static_cast<float>(field.towardFirst.cols)),
          scaleY_(static_cast<float>(plane.height) / static_cast<float>(field.towardFirst.rows)) {
        columns_.reserve(static_cast<size_t>(plane.width));
        for (int x = 0; x < plane.width; ++x) {
            columns_.push_back(axisStep(x, scaleX_, field.towardFirst.cols));
        }
    }

    AxisStep row(int y) const { return axisStep(y, scaleY_, field_.towardFirst.rows); }

    FieldValue at(int x, AxisStep row) const {
        const AxisStep& column = columns_[static_cast<size_t>(x)];
        const auto pair = [&](const cv::Mat& flow, float* out) {
            const auto* top = flow.ptr<cv::Vec2f>(row.index);
            const auto* bottom = flow.ptr<cv::Vec2f>(row.next);
            const cv::Vec2f upper = top[column.index] + (top[column.next] - top[column.index]) *
                                                            column.share;
            const cv::Vec2f lower =
                bottom[column.index] + (bottom[column.next] - bottom[column.index]) * column.share;
            const cv::Vec2f value = upper + (lower - upper) * row.share;
            out[0] = value[0] * scaleX_;
            out[1] = value[1] * scaleY_;
        };
        FieldValue value;
        pair(field_.towardFirst, value.v);
        pair(field_.towardSecond, value.v + 2);
        const float* top = field_.firstWeight.ptr<float>(row.index);
        const float* bottom = field_.firstWeight.ptr<float>(row.next);
        const float upper = top[column.index] + (top[column.next] - top[column.index]) * column.share;
        const float lower =
            bottom[column.index] + (bottom[column.next] - bottom[column.index]) * column.share;
        value.v[4] = upper + (lower - upper) * row.share;
        return value;
    }

  private:
    const InBetweenField& field_;
    float scaleX_;
    float scaleY_;
    std::vector<AxisStep> columns_;
};

// Square blocks of this many pixels whose field hardly changes are moved as a whole: one
// sub-pixel shift per picture and one weight, in integer arithmetic, instead of a field and two
// bilinear reads per pixel. Most of a picture is such blocks.
constexpr int kBlock = 8;
// Largest spread of the field's flows (plane pixels) and weights within a block moved whole.
constexpr float kUniformFlowSpread = 0.2f;
constexpr float kUniformWeightSpread = 0.04f;
constexpr int kFractionBits = 8;
constexpr int kFractionOne = 1 << kFractionBits;

// A whole-pixel offset and a fraction in 1/256 for one axis of a shift.
struct Shift {
    int whole = 0;
    uint32_t fraction = 0;
};

Shift shiftOf(float offset) {
    const float whole = std::floor(offset);
    return {static_cast<int>(whole),
            static_cast<uint32_t>(std::lround((offset - whole) * kFractionOne)) & 0x1FF};
}

// The bilinear read of `plane` at (x + dx, y + dy) for a run of pixels, scaled by 2^8. A run of
// known length compiles to vector instructions.
template <typename Sample, int kCount = 0>
void shiftedRun(const Plane& plane, int x, int y, int runLength, Shift dx, Shift dy,
                uint32_t* out) {
    const int count = kCount > 0 ? kCount : runLength;
    if (dx.fraction == kFractionOne) {
        dx = {dx.whole + 1, 0};
    }
    if (dy.fraction == kFractionOne) {
        dy = {dy.whole + 1, 0};
    }
    const Sample* top = rowOf<Sample>(plane, y + dy.whole) + x + dx.whole;
    const Sample* bottom = rowOf<Sample>(plane, std::min(y + dy.whole + 1, plane.height - 1)) + x +
                           dx.whole;
    const uint32_t fx = dx.fraction;
    const uint32_t fy = dy.fraction;
    for (int i = 0; i < count; ++i) {
        const uint32_t upper = top[i] * (kFractionOne - fx) + top[i + 1] * fx;
        const uint32_t lower = bottom[i] * (kFractionOne - fx) + bottom[i + 1] * fx;
        out[i] = (upper * (kFractionOne - fy) + lower * fy + (1u << (kFractionBits - 1))) >>
                 kFractionBits;
    }
}

// Moves a block whose field is uniform; false when its reads would leave the plane.
template <typename Sample>
bool warpBlockWhole(const Plane& first, const Plane& second, const Plane& out, int x0, int y0,
                    int width, int height, const FieldValue& value) {
    const Shift firstX = shiftOf(value.v[0]);
    const Shift firstY = shiftOf(value.v[1]);
    const Shift secondX = shiftOf(value.v[2]);
    const Shift secondY = shiftOf(value.v[3]);
    const auto inside = [&](const Plane& plane, Shift dx, Shift dy) {
        return x0 + dx.whole >= 0 && x0 + width + dx.whole < plane.width && y0 + dy.whole >= 0 &&
               y0 + height + dy.whole < plane.height;
    };
    if (!inside(first, firstX, firstY) || !inside(second, secondX, secondY)) {
        return false;
    }
    const auto weight = static_cast<uint32_t>(
        std::lround(std::clamp(value.v[4], 0.0f, 1.0f) * static_cast<float>(kFractionOne)));
    uint32_t a[kBlock];
    uint32_t b[kBlock];
    for (int y = y0; y < y0 + height; ++y) {
        if (width == kBlock) {
            shiftedRun<Sample, kBlock>(first, x0, y, width, firstX, firstY, a);
            shiftedRun<Sample, kBlock>(second, x0, y, width, secondX, secondY, b);
        } else {
            shiftedRun<Sample>(first, x0, y, width, firstX, firstY, a);
            shiftedRun<Sample>(second, x0, y, width, secondX, secondY, b);
        }
        Sample* target = writableRowOf<Sample>(out, y) + x0;
        for (int i = 0; i < width; ++i) {
            // a and b carry 8 fraction bits; the weight 8 more.
            const uint32_t mixed = (a[i] * weight + b[i] * (kFractionOne - weight) +
                                    (1u << (2 * kFractionBits - 1))) >>
                                   (2 * kFractionBits);
            target[i] = static_cast<Sample>(mixed);
        }
    }
    return true;
}

bool isUniform(const FieldValue (&corners)[4]) {
    for (int k = 0; k < 5; ++k) {
        float low = corners[0].v[k];
        float high = low;
        for (const FieldValue& corner : corners) {
            low = std::min(low, corner.v[k]);
            high = std::max(high, corner.v[k]);
        }
        if (high - low > (k == 4 ? kUniformWeightSpread : kUniformFlowSpread)) {
            return false;
        }
    }
    return true;
}

template <typename Sample>
void warpRows(const Plane& first, const Plane& second, const Plane& out,
              const InBetweenField& field, RowBand rows) {
    const FieldSampler sampler(field, out);
    for (int y0 = rows.begin; y0 < rows.end; y0 += kBlock) {
        const int height = std::min(kBlock, rows.end - y0);
        const AxisStep topRow = sampler.row(y0);
        const AxisStep bottomRow = sampler.row(y0 + height - 1);
        for (int x0 = 0; x0 < out.width; x0 += kBlock) {
            const int width = std::min(kBlock, out.width - x0);
            const int x1 = x0 + width - 1;
            const FieldValue corners[4] = {sampler.at(x0, topRow), sampler.at(x1, topRow),
                                           sampler.at(x0, bottomRow), sampler.at(x1, bottomRow)};
            if (isUniform(corners)) {
                FieldValue mean{};
                for (int k = 0; k < 5; ++k) {
                    mean.v[k] = 0.25f * (corners[0].v[k] + corners[1].v[k] + corners[2].v[k] +
                                         corners[3].v[k]);
                }
                if (warpBlockWhole<Sample>(first, second, out, x0, y0, width, height, mean)) {
                    continue;
                }
            }
            for (int y = y0; y < y0 + height; ++y) {
                const AxisStep row = sampler.row(y);
                Sample* target = writableRowOf<Sample>(out, y);
                const auto fy = static_cast<float>(y);
                for (int x = x0; x <= x1; ++x) {
                    const FieldValue value = sampler.at(x, row);
                    const auto fx = static_cast<float>(x);
                    const float a = samplePlane<Sample>(first, fx + value.v[0], fy + value.v[1]);
                    const float b = samplePlane<Sample>(second, fx + value.v[2], fy + value.v[3]);
                    target[x] = static_cast<Sample>(b + (a - b) * value.v[4] + 0.5f);
                }
            }
        }
    }
}

template <typename Sample>
void blendRows(const Plane& first, const Plane& second, const Plane& out, float firstWeight,
               RowBand rows) {
    for (int y = rows.begin; y < rows.end; ++y) {
        const Sample* a = rowOf<Sample>(first, y);
        const Sample* b = rowOf<Sample>(second, y);
        Sample* target = writableRowOf<Sample>(out, y);
        for (int x = 0; x < out.width; ++x) {
            const auto fa = static_cast<float>(a[x]);
            const auto fb = static_cast<float>(b[x]);
            target[x] = static_cast<Sample>(fb + (fa - fb) * firstWeight + 0.5f);
        }
    }
}

}  // namespace

void warpPlaneRows(const Plane& first, const Plane& second, const Plane& out,
                   const InBetweenField& field, bool wideSamples, RowBand rows) {
    if (wideSamples) {
        warpRows<uint16_t>(first, second, out, field, rows);
    } else {
        warpRows<uint8_t>(first, second, out, field, rows);
    }
}

void blendPlaneRows(const Plane& first, const Plane& second, const Plane& out, float firstWeight,
                    bool wideSamples, RowBand rows) {
    if (wideSamples) {
        blendRows<uint16_t>(first, second, out, firstWeight, rows);
    } else {
        blendRows<uint8_t>(first, second, out, firstWeight, rows);
    }
}

}  // namespace media::interpolation
