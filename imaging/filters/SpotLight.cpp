// CISpotLight with its defaults: a white light at (400, 600, 150) pointing at (200, 200, 0),
// brightness 3.0, concentration 0.1. Positions are in image space: pixels, origin at the bottom
// left of the picture, y up, the picture lying in the plane z = 0; pixel (column, row) with rows
// counted from the top has its centre at (column + ½, height − row − ½). At pixel scale s every
// position is s times as far from the origin, so the light falls on the same part of the picture.
//
// A point of the picture at angle θ from the beam's axis receives
//     brightness × max(cos θ, 0)^(1 / concentration) × colour
// and its colour is multiplied by that. The concentration sets the beam's size — the smaller,
// the tighter — so the default 0.1 gives cos¹⁰θ: three times as bright at the point aimed at,
// half that about 21° off the axis, and dark well outside the beam.
// The light adds up in linear light; on the sRGB-encoded values a linear gain k is close to a
// gain of k^(1/2.2), which is what is applied. Alpha passes through. On a frame's planes, through
// RGBA a strip at a time, each strip told where it lies; at full size (the render's).
#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"
#include "imaging/filters/RgbaStrip.h"

namespace imaging::kernels {
namespace {

constexpr double kLightPosition[3] = {400.0, 600.0, 150.0};
constexpr double kPointsAt[3] = {200.0, 200.0, 0.0};
constexpr double kBrightness = 3.0;
constexpr double kConcentration = 0.1;
constexpr double kDisplayGamma = 2.2;

// The gain on encoded values as a function of cos²θ (0 .. 1) in kGainSteps steps.
constexpr int kGainSteps = 4095;

const std::array<float, kGainSteps + 1>& gainByCosineSquared() {
    static const auto table = [] {
        std::array<float, kGainSteps + 1> gains{};
        for (int i = 0; i <= kGainSteps; ++i) {
            const double cosine = std::sqrt(double(i) / kGainSteps);
            const double linearGain = kBrightness * std::pow(cosine, 1.0 / kConcentration);
            gains[static_cast<std::size_t>(i)] =
                static_cast<float>(std::pow(linearGain, 1.0 / kDisplayGamma));
        }
        return gains;
    }();
    return table;
}

struct Beam {
    float axis[3];  // unit vector from the light towards the point it aims at, whatever the scale
};

Beam beam() {
    double axis[3];
    double length = 0.0;
    for (int i = 0; i < 3; ++i) {
        axis[i] = kPointsAt[i] - kLightPosition[i];
        length += axis[i] * axis[i];
    }
    length = std::sqrt(length);
    return {{static_cast<float>(axis[0] / length), static_cast<float>(axis[1] / length),
             static_cast<float>(axis[2] / length)}};
}

// Rows `rows` of `source`, which are rows firstRow + rows of a picture `pictureHeight` high.
void lightRows(ConstImageView source, ImageView destination, RowRange rows, int firstRow,
               int pictureHeight, double pixelScale) {
    const auto& gains = gainByCosineSquared();
    const Beam b = beam();
    const auto lightX = static_cast<float>(kLightPosition[0] * pixelScale);
    const auto lightY = static_cast<float>(kLightPosition[1] * pixelScale);
    const auto lightZ = static_cast<float>(kLightPosition[2] * pixelScale);
    for (int row = rows.first; row < rows.end; ++row) {
        // From the light to the pixel's centre: (dx, dy, dz), split into what varies along the row.
        const float dy = static_cast<float>(pictureHeight - firstRow - row) - 0.5f - lightY;
        const float dz = -lightZ;
        const float rowAlongAxis = dy * b.axis[1] + dz * b.axis[2];
        const float rowLengthSquared = dy * dy + dz * dz;
        const std::uint8_t* in = source.row(row);
        std::uint8_t* out = destination.row(row);
        for (int column = 0; column < source.width; ++column) {
            const float dx = static_cast<float>(column) + 0.5f - lightX;
            const float alongAxis = rowAlongAxis + dx * b.axis[0];
            const float cosineSquared =
                alongAxis > 0.0f ? alongAxis * alongAxis / (rowLengthSquared + dx * dx) : 0.0f;
            const float gain = gains[static_cast<std::size_t>(cosineSquared * kGainSteps + 0.5f)];
            const int i = column * kBytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                out[i + c] = static_cast<std::uint8_t>(std::min(in[i + c] * gain + 0.5f, 255.0f));
            }
            out[i + 3] = in[i + 3];
        }
    }
}

void lightStrip(ImageView strip, int firstRow, int pictureHeight, FilterWorkspace&) {
    lightRows(strip, strip, {0, strip.height}, firstRow, pictureHeight, 1.0);
}

}  // namespace

void spotLight(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&,
               double pixelScale) {
    lightRows(source, destination, rows, 0, source.height, pixelScale);
}

void spotLightPlanes(const ConstPlanes420& source, const Planes420& destination,
                     RowRange chromaRows, FilterWorkspace& workspace) {
    filterPlanesThroughRgba(lightStrip, source, destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
