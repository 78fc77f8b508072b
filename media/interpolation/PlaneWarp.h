#pragma once
// Full-size work on one plane, a band of rows at a time (so that threads can share a picture):
// the motion-compensated blend of a pair, the plain cross-fade, and the copy. Any thread; bands
// of the same output do not overlap.
#include "media/interpolation/InBetweenField.h"
#include "media/interpolation/PlanarPicture.h"

namespace media::interpolation {

struct RowBand {
    int begin = 0;
    int end = 0;  // one past the last row
};

// out = first and second each moved along the field to t, blended by the field's weights.
void warpPlaneRows(const Plane& first, const Plane& second, const Plane& out,
                   const InBetweenField& field, bool wideSamples, RowBand rows);
// out = first × firstWeight + second × (1 − firstWeight).
void blendPlaneRows(const Plane& first, const Plane& second, const Plane& out, float firstWeight,
                    bool wideSamples, RowBand rows);

}  // namespace media::interpolation
