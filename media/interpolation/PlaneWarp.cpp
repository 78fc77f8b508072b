#include "media/interpolation/PlaneWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
            const cv::Vec2f upper =
                top[column.index] + (top[column.next] - top[column.index]) * column.share;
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
        const float upper =
            top[column.index] + (top[column.next] - top[column.index]) * column.share;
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
// sub-pixel shift per picture and one weight, in vector arithmetic, instead of a field and two
// bilinear reads per pixel. Most of a picture is such blocks.
constexpr int kBlock = 8;
// Largest spread of the field's flows (plane pixels) and weights within a block moved whole.
constexpr float kUniformFlowSpread = 0.2f;
constexpr float kUniformWeightSpread = 0.04f;
// A row of a block four pixels at a time, in the compiler's vector extension (which every target
// lowers to its own instructions).
constexpr int kLanes = 4;
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Ints = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
template <typename Sample>
struct SampleLanes;
template <>
struct SampleLanes<uint8_t> {
    using type = uint8_t __attribute__((vector_size(kLanes)));
};
template <>
struct SampleLanes<uint16_t> {
    using type = uint16_t __attribute__((vector_size(kLanes * 2)));
};

template <typename Sample>
[[gnu::always_inline]] inline Floats loadLanes(const Sample* samples) {
    typename SampleLanes<Sample>::type lanes;
    std::memcpy(&lanes, samples, sizeof(lanes));
    return __builtin_convertvector(lanes, Floats);
}

// One picture's samples for kLanes pixels from (x, y), shifted by (dx, dy) as a whole.
struct LaneShift {
    int column;
    int row;
    float fx;
    float fy;
};

LaneShift laneShiftOf(int x, int y, float dx, float dy) {
    const float wholeX = std::floor(dx);
    const float wholeY = std::floor(dy);
    return {x + static_cast<int>(wholeX), y + static_cast<int>(wholeY), dx - wholeX, dy - wholeY};
}

template <typename Sample>
[[gnu::always_inline]] inline Floats shiftedLanes(const Plane& plane, const LaneShift& shift,
                                                  int offset) {
    const Sample* top = rowOf<Sample>(plane, shift.row) + shift.column + offset;
    const Sample* bottom =
        rowOf<Sample>(plane, std::min(shift.row + 1, plane.height - 1)) + shift.column + offset;
    const Floats upperLeft = loadLanes(top);
    const Floats lowerLeft = loadLanes(bottom);
    const Floats upper = upperLeft + (loadLanes(top + 1) - upperLeft) * shift.fx;
    const Floats lower = lowerLeft + (loadLanes(bottom + 1) - lowerLeft) * shift.fx;
    return upper + (lower - upper) * shift.fy;
}

// Moves a full-width block whose field is uniform as a whole; false when its reads would leave
// either picture.
template <typename Sample>
bool warpBlockWhole(const Plane& first, const Plane& second, const Plane& out, int x0, int y0,
                    int height, const FieldValue& value) {
    const auto inside = [&](const Plane& plane, float dx, float dy) {
        const LaneShift shift = laneShiftOf(x0, y0, dx, dy);
        return shift.column >= 0 && shift.column + kBlock < plane.width && shift.row >= 0 &&
               shift.row + height < plane.height;
    };
    if (!inside(first, value.v[0], value.v[1]) || !inside(second, value.v[2], value.v[3])) {
        return false;
    }
    const float weight = std::clamp(value.v[4], 0.0f, 1.0f);
    for (int y = y0; y < y0 + height; ++y) {
        const LaneShift a = laneShiftOf(x0, y, value.v[0], value.v[1]);
        const LaneShift b = laneShiftOf(x0, y, value.v[2], value.v[3]);
        Sample* target = writableRowOf<Sample>(out, y) + x0;
        for (int offset = 0; offset < kBlock; offset += kLanes) {
            const Floats fromFirst = shiftedLanes<Sample>(first, a, offset);
            const Floats fromSecond = shiftedLanes<Sample>(second, b, offset);
            const Floats mixed = fromSecond + (fromFirst - fromSecond) * weight + 0.5f;
            const auto lanes = __builtin_convertvector(__builtin_convertvector(mixed, Ints),
                                                       typename SampleLanes<Sample>::type);
            std::memcpy(target + offset, &lanes, sizeof(lanes));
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
            if (width == kBlock && isUniform(corners)) {
                FieldValue mean{};
                for (int k = 0; k < 5; ++k) {
                    mean.v[k] = 0.25f * (corners[0].v[k] + corners[1].v[k] + corners[2].v[k] +
                                         corners[3].v[k]);
                }
                if (warpBlockWhole<Sample>(first, second, out, x0, y0, height, mean)) {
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
