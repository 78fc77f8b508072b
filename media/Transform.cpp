#include "media/Transform.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

extern "C" {
#include <libavutil/display.h>
}

namespace media {

Transform Transform::rotation(int clockwiseDegrees, Size size) {
    switch (((clockwiseDegrees % 360) + 360) % 360) {
        case 90:
            return {0, 1, -1, 0, size.height, 0};
        case 180:
            return {-1, 0, 0, -1, size.width, size.height};
        case 270:
            return {0, -1, 1, 0, 0, size.width};
        default:
            return {};
    }
}

bool Transform::isIdentity() const {
    return *this == Transform{};
}

bool Transform::isMirrored() const {
    return a * d - b * c < 0;
}

int Transform::rotationDegrees() const {
    // In this convention a clockwise turn by θ has a = cos θ, b = sin θ (y grows downwards); a
    // mirrored one is that turn after x → −x, which negates its first row.
    const double sign = isMirrored() ? -1.0 : 1.0;
    double degrees = std::atan2(sign * b, sign * a) * 180.0 / std::numbers::pi;
    int quarter = static_cast<int>(std::lround(degrees / 90.0));
    return ((quarter * 90) % 360 + 360) % 360;
}

Size Transform::apply(Size size) const {
    double w = std::fabs(a * size.width + c * size.height);
    double h = std::fabs(b * size.width + d * size.height);
    return {w, h};
}

Transform Transform::fromDisplayMatrix(const int32_t matrix[9], Size naturalSize) {
    // av_display_rotation_get gives the counter-clockwise angle the matrix rotates by; the
    // player turns the picture the other way to show it upright.
    double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) {
        return {};
    }
    int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    const double determinant =
        static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3];
    if (determinant >= 0) {
        return rotation(clockwise, naturalSize);
    }
    // Mirrored: a turn, then x → −x (the flip negates the matrix's first column). Both
    // conventions use row vectors, so the 2 × 2 part is ours as it stands.
    int32_t turnOnly[9];
    std::copy(matrix, matrix + 9, turnOnly);
    av_display_matrix_flip(turnOnly, 1, 0);
    clockwise = static_cast<int>(std::lround(-av_display_rotation_get(turnOnly) / 90.0)) * 90;
    const Transform turn = rotation(clockwise, naturalSize);
    Transform mirrored{-turn.a, turn.b, -turn.c, turn.d, 0, 0};
    // Placed where the picture's corners land at zero and above.
    const double xs[] = {0, mirrored.a * naturalSize.width, mirrored.c * naturalSize.height,
                         mirrored.a * naturalSize.width + mirrored.c * naturalSize.height};
    const double ys[] = {0, mirrored.b * naturalSize.width, mirrored.d * naturalSize.height,
                         mirrored.b * naturalSize.width + mirrored.d * naturalSize.height};
    mirrored.tx = -*std::min_element(std::begin(xs), std::end(xs));
    mirrored.ty = -*std::min_element(std::begin(ys), std::end(ys));
    return mirrored;
}

void Transform::toDisplayMatrix(int32_t matrix[9]) const {
    // av_display_rotation_set(m, a) gives a matrix that av_display_rotation_get reads back as
    // −a, the counter-clockwise angle; so the clockwise turn goes in as it is. A mirrored
    // transform is a flip then a turn, which is the opposite turn then the flip.
    if (!isMirrored()) {
        av_display_rotation_set(matrix, static_cast<double>(rotationDegrees()));
        return;
    }
    av_display_rotation_set(matrix, static_cast<double>((360 - rotationDegrees()) % 360));
    av_display_matrix_flip(matrix, 1, 0);
}

}  // namespace media
