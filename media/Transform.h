#pragma once
// A 2-D affine transform (a b c d tx ty, row-vector convention), the form a track's preferred
// transform takes, and its conversion to and from the container's display matrix. Any thread.
#include <cstdint>

namespace media {

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform identity() { return {}; }
    // The transform that shows a picture of `size` turned clockwise by a multiple of 90°.
    static Transform rotation(int clockwiseDegrees, Size size);
    bool isIdentity() const;
    // Whether a player shows the picture mirrored: flipped left to right, then turned.
    bool isMirrored() const;
    // Clockwise degrees (0, 90, 180, 270) a player turns the picture by, nearest quarter turn
    // (after the flip, for a mirrored picture).
    int rotationDegrees() const;
    // The size of a picture of `size` after the transform.
    Size apply(Size size) const;
    friend bool operator==(const Transform&, const Transform&) = default;

    // libavutil's display matrix (9 × 16.16/2.30 fixed point) and back; the quarter turn and the
    // mirror travel, the translation follows from the picture's natural size.
    static Transform fromDisplayMatrix(const int32_t matrix[9], Size naturalSize);
    void toDisplayMatrix(int32_t matrix[9]) const;
};

}  // namespace media
