#pragma once
// A speed curve: the playback speed as a smooth function of the source's time, given by points
// joined by monotone cubic interpolation (the speed never overshoots between two points), and the
// exact map between source time and output time it makes (the integral of 1 / speed), both ways.
// Immutable once made; any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/Time.h"
#include "media/TimeWarp.h"

namespace velora::curves {

inline constexpr double kMinimumCurveSpeed = 0.25;
inline constexpr double kMaximumCurveSpeed = 4.0;
inline constexpr size_t kMaximumCurvePoints = 64;
// A curve may stop this much short of the clip's end; its last speed holds to the end.
inline constexpr double kCurveEndToleranceSeconds = 0.1;

struct CurvePoint {
    double sourceSeconds = 0;  // or a fraction of the clip, where a caller says so
    double speed = 1;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

class SpeedCurve final : public media::TimeWarp {
  public:
    // A curve over a clip of `clipSeconds`, its first point at 0 and its last at or beyond the
    // clip's end (or a single point: that speed throughout). Nothing, with the reason in `error`,
    // for points out of range, out of order or at the same time, or a curve shorter than the clip.
    static std::shared_ptr<const SpeedCurve> make(std::vector<CurvePoint> points,
                                                  double clipSeconds, std::string* error = nullptr);
    // The same with each point's time a fraction of the clip (0 … 1).
    static std::shared_ptr<const SpeedCurve> fromFractions(const std::vector<CurvePoint>& points,
                                                           double clipSeconds,
                                                           std::string* error = nullptr);

    const std::vector<CurvePoint>& points() const { return points_; }

    double sourceSeconds() const override { return clipSeconds_; }
    double targetSecondsFor(double sourceSeconds) const override;
    double sourceSecondsFor(double targetSeconds) const override;
    double speedAt(double sourceSeconds) const override;

    // The same maps on rational times, rounded to the nearest tick of `timeScale`.
    media::Time targetTimeFor(media::Time source, int32_t timeScale) const;
    media::Time sourceTimeFor(media::Time target, int32_t timeScale) const;
    // How long the clip plays under the curve.
    media::Time outputDuration(int32_t timeScale) const;

  private:
    SpeedCurve(std::vector<CurvePoint> points, double clipSeconds);
    // Output seconds from the start of integration cell `cell` to `sourceSeconds` within it.
    double integrateFrom(size_t cell, double sourceSeconds) const;
    size_t cellAt(double sourceSeconds) const;

    std::vector<CurvePoint> points_;
    std::vector<double> tangents_;  // d speed / d second at each point
    double clipSeconds_;
    // The integral tabulated on cells (each curve piece cut in equal parts): cell i spans
    // source [cellStart_[i], cellStart_[i + 1]) and starts at output second cellOutput_[i].
    std::vector<double> cellStart_;
    std::vector<double> cellOutput_;
};

}  // namespace velora::curves
