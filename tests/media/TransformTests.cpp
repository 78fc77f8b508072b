#include <gtest/gtest.h>

#include <cmath>

#include "media/Transform.h"

extern "C" {
#include <libavutil/display.h>
}

using media::Transform;

// A turn written into a display matrix reads back as the same turn, and FFmpeg reads the
// matrix as the counter-clockwise angle its own players turn by: a phone's portrait clip
// (turned 90° clockwise for showing) carries -90.
TEST(Transform, DisplayMatrixKeepsTheTurn) {
    struct Case {
        int clockwiseDegrees;
        double ffmpegCounterClockwise;
    };
    const Case cases[] = {{0, 0}, {90, -90}, {180, 180}, {270, 90}};
    const media::Size size{160, 96};
    for (const Case& c : cases) {
        int32_t matrix[9];
        Transform::rotation(c.clockwiseDegrees, size).toDisplayMatrix(matrix);
        double counterClockwise = av_display_rotation_get(matrix);
        EXPECT_NEAR(std::abs(counterClockwise) == 180 ? 180 : counterClockwise,
                    c.ffmpegCounterClockwise, 1e-9)
            << c.clockwiseDegrees;
        EXPECT_EQ(Transform::fromDisplayMatrix(matrix, size).rotationDegrees(), c.clockwiseDegrees);
        EXPECT_EQ(Transform::fromDisplayMatrix(matrix, size),
                  Transform::rotation(c.clockwiseDegrees, size));
    }
}

// A mirrored matrix (a front camera's, or any turn of it) reads as mirrored with the turn a
// player applies after the flip, writes back as the same matrix, and keeps the picture in view.
TEST(Transform, DisplayMatrixKeepsTheMirror) {
    const media::Size size{160, 96};
    for (int clockwise : {0, 90, 180, 270}) {
        int32_t matrix[9];
        av_display_rotation_set(matrix, clockwise);
        av_display_matrix_flip(matrix, 1, 0);
        const Transform shown = Transform::fromDisplayMatrix(matrix, size);
        EXPECT_TRUE(shown.isMirrored()) << clockwise;
        int32_t written[9];
        shown.toDisplayMatrix(written);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(written[i], matrix[i]) << clockwise << " entry " << i;
        }
        // Every corner lands inside the shown picture.
        const media::Size box = shown.apply(size);
        for (double x : {0.0, size.width}) {
            for (double y : {0.0, size.height}) {
                const double shownX = shown.a * x + shown.c * y + shown.tx;
                const double shownY = shown.b * x + shown.d * y + shown.ty;
                EXPECT_TRUE(shownX >= 0 && shownX <= box.width && shownY >= 0 &&
                            shownY <= box.height)
                    << clockwise << ": (" << x << ", " << y << ")";
            }
        }
    }
    // Mirrored alone: the left edge shows on the right.
    int32_t mirror[9];
    av_display_rotation_set(mirror, 0);
    av_display_matrix_flip(mirror, 1, 0);
    const Transform flipped = Transform::fromDisplayMatrix(mirror, size);
    EXPECT_EQ(flipped.rotationDegrees(), 0);
    EXPECT_DOUBLE_EQ(flipped.a * 0 + flipped.tx, size.width);
}
