/*
 * Steps through output time with a function that keeps its place between calls: each call returns
 * the time worked out before and prepares the next one through the curve's two maps.
 */
#include "operations/curves/SmoothPictureTimes.h"

#include <algorithm>
#include <cmath>

#include "media/Composition.h"

namespace velora::curves {

std::function<std::optional<media::Time>()> smoothPictureTimes(
    std::shared_ptr<const SpeedCurve> curve, double frameRate, double firstPictureSeconds,
    media::Time end) {
    const double step = 1.0 / frameRate;
    const double endSeconds = end.seconds();
    return [curve = std::move(curve), step, firstPictureSeconds, endSeconds,
            next = 0.0]() mutable -> std::optional<media::Time> {
        if (next >= endSeconds) {
            return std::nullopt;
        }
        const double now = next;
        const double source = curve->sourceSecondsFor(now);
        if (curve->speedAt(source) < 1.0) {
            next = now + step;
        } else {
            // The source's next picture; its own time is a hair past `source` at most.
            const double index = std::floor((source - firstPictureSeconds) / step + 1e-6) + 1;
            // At 25 pictures a second from 0, source 1.0 s gives index 26, so 1.04 s is mapped
            // next. The `max` keeps the times increasing even if rounding maps that picture to
            // `now` or earlier.
            next =
                std::max(curve->targetSecondsFor(firstPictureSeconds + index * step), now + 1e-6);
        }
        return media::Time::fromSeconds(now, media::kWarpTimeScale);
    };
}

// Points at or past the clip's end are skipped, since their speed may never be reached; the speed
// at the end itself is tested instead.
bool slowsDown(const SpeedCurve& curve) {
    // The curve never dips below its slowest point between two points.
    return std::any_of(curve.points().begin(), curve.points().end(),
                       [&](const CurvePoint& point) {
                           return point.speed < 1.0 && point.sourceSeconds < curve.sourceSeconds();
                       }) ||
           curve.speedAt(curve.sourceSeconds()) < 1.0;
}

}  // namespace velora::curves
