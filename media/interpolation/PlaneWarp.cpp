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

// One row of the field, interpolated between two working rows: (first.x, first.y, second.x,
// second.y, weight) per working column, the flows already in this plane's pixels.
void fieldRow(const InBetweenField& field, AxisStep row, float scaleX, float scaleY,
              std::vector<float>& out) {
    const int columns = field.towardFirst.cols;
    out.resize(static_cast<size_t>(columns) * 5);
    const auto* firstTop = field.towardFirst.ptr<cv::Vec2f>(row.index);
    const auto* firstBottom = field.towardFirst.ptr<cv::Vec2f>(row.next);
    const auto* secondTop = field.towardSecond.ptr<cv::Vec2f>(row.index);
    const auto* secondBottom = field.towardSecond.ptr<cv::Vec2f>(row.next);
    const float* weightTop = field.firstWeight.ptr<float>(row.index);
    const float* weightBottom = field.firstWeight.ptr<float>(row.next);
    const float s = row.share;
    for (int x = 0; x < columns; ++x) {
        float* o = &out[static_cast<size_t>(x) * 5];
        o[0] = (firstTop[x][0] + (firstBottom[x][0] - firstTop[x][0]) * s) * scaleX;
        o[1] = (firstTop[x][1] + (firstBottom[x][1] - firstTop[x][1]) * s) * scaleY;
        o[2] = (secondTop[x][0] + (secondBottom[x][0] - secondTop[x][0]) * s) * scaleX;
        o[3] = (secondTop[x][1] + (secondBottom[x][1] - secondTop[x][1]) * s) * scaleY;
        o[4] = weightTop[x] + (weightBottom[x] - weightTop[x]) * s;
    }
}

template <typename Sample>
void warpRows(const Plane& first, const Plane& second, const Plane& out,
              const InBetweenField& field, RowBand rows) {
    const int workingWidth = field.towardFirst.cols;
    const int workingHeight = field.towardFirst.rows;
    const float scaleX = static_cast<float>(out.width) / static_cast<float>(workingWidth);
    const float scaleY = static_cast<float>(out.height) / static_cast<float>(workingHeight);
    std::vector<AxisStep> columns(static_cast<size_t>(out.width));
    for (int x = 0; x < out.width; ++x) {
        columns[static_cast<size_t>(x)] = axisStep(x, scaleX, workingWidth);
    }
    std::vector<float> row;
    for (int y = rows.begin; y < rows.end; ++y) {
        fieldRow(field, axisStep(y, scaleY, workingHeight), scaleX, scaleY, row);
        Sample* target = writableRowOf<Sample>(out, y);
        const auto fy = static_cast<float>(y);
        for (int x = 0; x < out.width; ++x) {
            const AxisStep& c = columns[static_cast<size_t>(x)];
            const float* left = &row[static_cast<size_t>(c.index) * 5];
            const float* right = &row[static_cast<size_t>(c.next) * 5];
            float v[5];
            for (int k = 0; k < 5; ++k) {
                v[k] = left[k] + (right[k] - left[k]) * c.share;
            }
            const auto fx = static_cast<float>(x);
            const float a = samplePlane<Sample>(first, fx + v[0], fy + v[1]);
            const float b = samplePlane<Sample>(second, fx + v[2], fy + v[3]);
            target[x] = static_cast<Sample>(b + (a - b) * v[4] + 0.5f);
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
