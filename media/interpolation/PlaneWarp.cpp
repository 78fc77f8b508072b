#include "media/interpolation/PlaneWarp.h"

#include "media/interpolation/SampleLanes.h"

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
    // Plane pixels per working pixel, across.
    float scale() const { return scaleX_; }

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
// Largest spread across a block of the field's flows and weights for the block to move whole. The
// flows' spread is in plane pixels and grows with the plane's scale over the working field, where
// the motion is only known to a fraction of a working pixel anyway.
constexpr float kUniformFlowSpread = 0.25f;
constexpr float kUniformFlowSpreadPerScale = 0.08f;
constexpr float kUniformWeightSpread = 0.04f;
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

// One row of a block: kBlock samples of the first picture shifted by `a` and of the second by
// `b`, blended with `weight` on the first.
template <typename Sample>
[[gnu::always_inline]] inline void blendShiftedRow(const Plane& first, const LaneShift& a,
                                                   const Plane& second, const LaneShift& b,
                                                   float weight, Sample* target) {
    for (int offset = 0; offset < kBlock; offset += kLanes) {
        const Floats fromFirst = shiftedLanes<Sample>(first, a, offset);
        const Floats fromSecond = shiftedLanes<Sample>(second, b, offset);
        storeLanes(fromSecond + (fromFirst - fromSecond) * weight, target + offset);
    }
}

#if defined(__SSE2__)

// 8-bit samples, the common case, take all eight of a row in 16-bit fixed point at once: samples
// scaled by 64, shares by 32768, so that every step of the bilinear reads and the blend stays
// within a signed 16-bit lane (a difference of at most 255 × 64, doubled, times a share, halved by
// the high half of the product). Within 1/64 of a level of the float arithmetic.
namespace fixed {

constexpr float kShareScale = 32768.0f;

inline __m128i share(float value) {
    return _mm_set1_epi16(
        static_cast<int16_t>(std::clamp(static_cast<int>(value * kShareScale), 0, 32767)));
}

inline __m128i samples(const uint8_t* row) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
    return _mm_slli_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), 6);
}

// from + (to − from) × share, all scaled.
inline __m128i lerp(__m128i from, __m128i to, __m128i share) {
    return _mm_add_epi16(from, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(to, from), 1), share));
}

inline __m128i shifted(const Plane& plane, const LaneShift& shift) {
    const uint8_t* top = rowOf<uint8_t>(plane, shift.row) + shift.column;
    const uint8_t* bottom =
        rowOf<uint8_t>(plane, std::min(shift.row + 1, plane.height - 1)) + shift.column;
    const __m128i across = share(shift.fx);
    const __m128i upper = lerp(samples(top), samples(top + 1), across);
    const __m128i lower = lerp(samples(bottom), samples(bottom + 1), across);
    return lerp(upper, lower, share(shift.fy));
}

}  // namespace fixed

static_assert(kBlock == 8, "the fixed-point row takes eight samples");

template <>
[[gnu::always_inline]] inline void blendShiftedRow<uint8_t>(const Plane& first, const LaneShift& a,
                                                            const Plane& second, const LaneShift& b,
                                                            float weight, uint8_t* target) {
    const __m128i blended =
        fixed::lerp(fixed::shifted(second, b), fixed::shifted(first, a), fixed::share(weight));
    const __m128i rounded = _mm_srli_epi16(_mm_add_epi16(blended, _mm_set1_epi16(32)), 6);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(rounded, rounded));
}

#endif

// How one block of a strip of kBlock rows is moved: whole (the field at its top and bottom, each
// taken as the same across the block), or pixel by pixel.
struct BlockPlan {
    bool whole = false;
    FieldValue top;
    FieldValue bottom;
};

// Whether a whole block's reads, from (x0, y0) over `height` rows, stay within both pictures.
bool readsInside(const Plane& first, const Plane& second, int x0, int y0, int height,
                 const BlockPlan& plan) {
    const auto inside = [&](const Plane& plane, int k) {
        for (const FieldValue* value : {&plan.top, &plan.bottom}) {
            const LaneShift shift = laneShiftOf(x0, y0, value->v[k], value->v[k + 1]);
            if (shift.column < 0 || shift.column + kBlock >= plane.width || shift.row < 0 ||
                shift.row + height >= plane.height) {
                return false;
            }
        }
        return true;
    };
    return inside(first, 0) && inside(second, 2);
}

// Whether the field hardly changes across a block, from its left corners to its right ones.
bool isUniformAcross(const FieldValue (&corners)[4], float flowSpread) {
    for (int k = 0; k < 5; ++k) {
        const float limit = k == 4 ? kUniformWeightSpread : flowSpread;
        if (std::abs(corners[0].v[k] - corners[1].v[k]) > limit ||
            std::abs(corners[2].v[k] - corners[3].v[k]) > limit) {
            return false;
        }
    }
    return true;
}

// Each strip of kBlock rows is planned block by block first and then written row by row, so that
// the reads run along the pictures' rows (a few streams the caches follow) rather than down
// eighteen rows at once.
template <typename Sample>
void warpRows(const Plane& first, const Plane& second, const Plane& out,
              const InBetweenField& field, RowBand rows) {
    const FieldSampler sampler(field, out);
    const float flowSpread =
        std::max(kUniformFlowSpread, kUniformFlowSpreadPerScale * sampler.scale());
    std::vector<BlockPlan> plans(static_cast<size_t>((out.width + kBlock - 1) / kBlock));
    for (int y0 = rows.begin; y0 < rows.end; y0 += kBlock) {
        const int height = std::min(kBlock, rows.end - y0);
        const AxisStep topRow = sampler.row(y0);
        const AxisStep bottomRow = sampler.row(y0 + height - 1);
        for (int x0 = 0; x0 < out.width; x0 += kBlock) {
            BlockPlan& plan = plans[static_cast<size_t>(x0 / kBlock)];
            const int x1 = std::min(x0 + kBlock, out.width) - 1;
            const FieldValue corners[4] = {sampler.at(x0, topRow), sampler.at(x1, topRow),
                                           sampler.at(x0, bottomRow), sampler.at(x1, bottomRow)};
            plan.whole = x1 - x0 + 1 == kBlock && isUniformAcross(corners, flowSpread);
            if (plan.whole) {
                for (int k = 0; k < 5; ++k) {
                    plan.top.v[k] = 0.5f * (corners[0].v[k] + corners[1].v[k]);
                    plan.bottom.v[k] = 0.5f * (corners[2].v[k] + corners[3].v[k]);
                }
                plan.whole = readsInside(first, second, x0, y0, height, plan);
            }
        }
        const float down = height > 1 ? 1.0f / static_cast<float>(height - 1) : 0.0f;
        for (int y = y0; y < y0 + height; ++y) {
            const float share = static_cast<float>(y - y0) * down;
            const AxisStep row = sampler.row(y);
            Sample* target = writableRowOf<Sample>(out, y);
            const auto fy = static_cast<float>(y);
            for (int x0 = 0; x0 < out.width; x0 += kBlock) {
                const BlockPlan& plan = plans[static_cast<size_t>(x0 / kBlock)];
                if (plan.whole) {
                    FieldValue value;
                    for (int k = 0; k < 5; ++k) {
                        value.v[k] = plan.top.v[k] + (plan.bottom.v[k] - plan.top.v[k]) * share;
                    }
                    blendShiftedRow<Sample>(first, laneShiftOf(x0, y, value.v[0], value.v[1]),
                                            second, laneShiftOf(x0, y, value.v[2], value.v[3]),
                                            std::clamp(value.v[4], 0.0f, 1.0f), target + x0);
                    continue;
                }
                const int x1 = std::min(x0 + kBlock, out.width) - 1;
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
    const int vectorWidth = out.width - out.width % kLanes;
    for (int y = rows.begin; y < rows.end; ++y) {
        const Sample* a = rowOf<Sample>(first, y);
        const Sample* b = rowOf<Sample>(second, y);
        Sample* target = writableRowOf<Sample>(out, y);
        for (int x = 0; x < vectorWidth; x += kLanes) {
            const Floats fromSecond = loadLanes(b + x);
            storeLanes(fromSecond + (loadLanes(a + x) - fromSecond) * firstWeight, target + x);
        }
        for (int x = vectorWidth; x < out.width; ++x) {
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
