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
