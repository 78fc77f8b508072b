/*
 * Checks a list of points, joins them by a smooth speed function and tabulates the integral of 1 /
 * speed, which turns source seconds into output seconds. Both factories end in the same
 * validation, and the constructor relies on it: it divides by the gaps between points and by
 * speeds. Mapping forward looks up a cell and integrates the remainder; mapping back looks up the
 * cell by output time and solves for the source time inside it. Nothing changes after
 * construction, so the table always matches the points.
 */
#include "operations/curves/SpeedCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace velora::curves {
namespace {

// Each piece between two points is integrated on this many equal cells, each by an 8-point
// Gauss-Legendre rule: 1 / speed is smooth there, so the sum is exact to rounding.
constexpr size_t kCellsPerPiece = 16;
// The rule is symmetric about the middle of the interval, so four positive nodes, each used on
// both sides, give the eight samples.
constexpr std::array<double, 4> kNodes = {0.1834346424956498, 0.5255324099163290,
                                          0.7966664774136267, 0.9602898564975363};
constexpr std::array<double, 4> kWeights = {0.3626837833783620, 0.3137066458778873,
                                            0.2223810344533745, 0.1012285362903763};
// A first point this close to 0 counts as at the start.
constexpr double kStartToleranceSeconds = 1e-6;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Returns false whatever happens, so that a check can give its reason and leave in one statement;
// a null `error` just drops the text.
bool fail(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
    return false;
}

bool validate(const std::vector<CurvePoint>& points, double clipSeconds, std::string* error) {
    if (!std::isfinite(clipSeconds) || clipSeconds <= 0) {
        return fail(error, "The clip has no duration for a speed curve to shape.");
    }
    if (points.empty()) {
        return fail(error, "A speed curve needs at least one point.");
    }
    if (points.size() > kMaximumCurvePoints) {
        return fail(error, "A speed curve holds at most " + std::to_string(kMaximumCurvePoints) +
                               " points.");
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const CurvePoint& point = points[i];
        const std::string name = "Point " + std::to_string(i + 1);
        // This comes before the range and order checks because every comparison with NaN is false:
        // a NaN would pass through them all.
        if (!std::isfinite(point.sourceSeconds) || !std::isfinite(point.speed)) {
            return fail(error, name + " is not a number.");
        }
        if (point.speed < kMinimumCurveSpeed || point.speed > kMaximumCurveSpeed) {
            return fail(error, name + " has speed " + number(point.speed) +
                                   ": speeds go from 0.25x to 4x.");
        }
        if (point.sourceSeconds < -kStartToleranceSeconds) {
            return fail(error, name + " lies before the clip's start (" +
                                   number(point.sourceSeconds) + " s).");
        }
        // Two points at one time would make a piece of zero width, and the tangents divide by that
        // width. Equal times are tested apart from reversed ones only to give a clearer message.
        if (i > 0 && point.sourceSeconds == points[i - 1].sourceSeconds) {
            return fail(error, "Points " + std::to_string(i) + " and " + std::to_string(i + 1) +
                                   " are both at " + number(point.sourceSeconds) + " s.");
        }
        if (i > 0 && point.sourceSeconds < points[i - 1].sourceSeconds) {
            return fail(error, name + " (" + number(point.sourceSeconds) +
                                   " s) comes before point " + std::to_string(i) + " (" +
                                   number(points[i - 1].sourceSeconds) +
                                   " s): points go in time order.");
        }
    }
    // The points are known to be in order by now, so the first and last alone tell whether the
    // curve covers the clip.
    if (points.front().sourceSeconds > kStartToleranceSeconds) {
        return fail(error, "The curve starts at " + number(points.front().sourceSeconds) +
                               " s: its first point must be at 0 s.");
    }
    // One point holds its speed over the whole clip.
    if (points.size() > 1 &&
        points.back().sourceSeconds < clipSeconds - kCurveEndToleranceSeconds) {
        return fail(error, "The curve ends at " + number(points.back().sourceSeconds) +
                               " s but the clip lasts " + number(clipSeconds) + " s.");
    }
    return true;
}

// Tangents of the monotone cubic through the points (Fritsch-Butland): zero at a local
// extreme, a weighted harmonic mean of the two secants elsewhere, so no piece overshoots.
std::vector<double> monotoneTangents(const std::vector<CurvePoint>& points) {
    const size_t n = points.size();
    std::vector<double> tangents(n, 0.0);
    if (n < 2) {
        return tangents;
    }
    std::vector<double> width(n - 1), secant(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) {
        width[k] = points[k + 1].sourceSeconds - points[k].sourceSeconds;
        secant[k] = (points[k + 1].speed - points[k].speed) / width[k];
    }
    // The end tangents take the slope of their only neighbouring piece. With just two points both
    // tangents equal the secant, and the cubic becomes a straight line.
    tangents.front() = secant.front();
    tangents.back() = secant.back();
    for (size_t k = 1; k + 1 < n; ++k) {
        double before = secant[k - 1], after = secant[k];
        // A product of zero or less means a peak, a dip or a flat neighbour. The tangent stays 0,
        // and the division by `before` and `after` below never meets a zero.
        if (before * after <= 0) {
            continue;
        }
        double wb = width[k - 1], wa = width[k];
        // With both widths 1 and secants 0.5 and 1.5 this gives 6 / (3 / 0.5 + 3 / 1.5) = 0.75,
        // nearer the gentler slope than the plain mean of 1.
        tangents[k] = 3 * (wb + wa) / ((2 * wa + wb) / before + (wa + 2 * wb) / after);
    }
    return tangents;
}

}  // namespace

std::shared_ptr<const SpeedCurve> SpeedCurve::make(std::vector<CurvePoint> points,
                                                   double clipSeconds, std::string* error) {
    if (!validate(points, clipSeconds, error)) {
        return nullptr;
    }
    // The maps take source 0 as the start of the curve, so a first point within the tolerance is
    // moved exactly there.
    points.front().sourceSeconds = 0;
    return std::shared_ptr<const SpeedCurve>(new SpeedCurve(std::move(points), clipSeconds));
}

std::shared_ptr<const SpeedCurve> SpeedCurve::fromFractions(const std::vector<CurvePoint>& points,
                                                            double clipSeconds,
                                                            std::string* error) {
    std::vector<CurvePoint> scaled = points;
    for (size_t i = 0; i < points.size(); ++i) {
        double fraction = points[i].sourceSeconds;
        // Written as a negated range test so that NaN is refused too.
        if (!(fraction >= 0 && fraction <= 1)) {
            fail(error, "Point " + std::to_string(i + 1) + " is at " + number(fraction) +
                            " of the clip: fractions go from 0 to 1.");
            return nullptr;
        }
        // A point at 0.25 of an 8 s clip lands at 2 s. The order of the points and the cover of
        // the clip are left to `make`.
        scaled[i].sourceSeconds = fraction * clipSeconds;
    }
    return make(std::move(scaled), clipSeconds, error);
}

// `points_` is declared before `tangents_`, so it is already filled when the tangents are computed
// from it. Three points make 2 × 16 = 32 cells and 33 table entries; a single point makes no cell,
// only the entry at 0.
SpeedCurve::SpeedCurve(std::vector<CurvePoint> points, double clipSeconds)
    : points_(std::move(points)), tangents_(monotoneTangents(points_)), clipSeconds_(clipSeconds) {
    cellStart_.push_back(0.0);
    cellOutput_.push_back(0.0);
    for (size_t k = 0; k + 1 < points_.size(); ++k) {
        double from = points_[k].sourceSeconds;
        double width = (points_[k + 1].sourceSeconds - from) / kCellsPerPiece;
        for (size_t c = 1; c <= kCellsPerPiece; ++c) {
            // The last cell ends on the point itself rather than on a rounded multiple of the
            // width, so no cell reaches across a point, where the cubic changes.
            double end = c == kCellsPerPiece ? points_[k + 1].sourceSeconds
                                             : from + width * static_cast<double>(c);
            size_t cell = cellStart_.size() - 1;
            // `integrateFrom` reads the cell's start from `cellStart_`, so the end of this cell
            // may be added only afterwards, where it becomes the start of the next.
            cellOutput_.push_back(cellOutput_.back() + integrateFrom(cell, end));
            cellStart_.push_back(end);
        }
    }
}

double SpeedCurve::speedAt(double sourceSeconds) const {
    if (sourceSeconds <= points_.front().sourceSeconds) {
        return points_.front().speed;
    }
    if (sourceSeconds >= points_.back().sourceSeconds) {
        return points_.back().speed;
    }
    auto after =
        std::upper_bound(points_.begin(), points_.end(), sourceSeconds,
                         [](double s, const CurvePoint& point) { return s < point.sourceSeconds; });
    // The early returns leave only times strictly between the first and last points, so point k +
    // 1 exists.
    size_t k = static_cast<size_t>(after - points_.begin()) - 1;
    const CurvePoint& a = points_[k];
    const CurvePoint& b = points_[k + 1];
    double h = b.sourceSeconds - a.sourceSeconds;
    double t = (sourceSeconds - a.sourceSeconds) / h;
    double t2 = t * t, t3 = t2 * t;
    // Cubic Hermite form. The tangents are per second while t runs from 0 to 1 over the piece,
    // hence the factor h. Halfway between speeds 1 and 2 with flat tangents it gives 1.5.
    return (2 * t3 - 3 * t2 + 1) * a.speed + (t3 - 2 * t2 + t) * h * tangents_[k] +
           (-2 * t3 + 3 * t2) * b.speed + (t3 - t2) * h * tangents_[k + 1];
}

double SpeedCurve::integrateFrom(size_t cell, double sourceSeconds) const {
    double from = cellStart_[cell];
    double half = (sourceSeconds - from) / 2;
    double middle = from + half;
    double sum = 0;
    for (size_t i = 0; i < kNodes.size(); ++i) {
        sum += kWeights[i] *
               (1 / speedAt(middle - half * kNodes[i]) + 1 / speedAt(middle + half * kNodes[i]));
    }
    // The weights are for an interval of length 2, so the sum is scaled by half the real length.
    // Over 1 s at a steady 2x the sum is 1 and the result 0.5 s.
    return sum * half;
}

// Needs a time from 0 up to, but not including, the last entry; a time on a boundary belongs to
// the cell that starts there.
size_t SpeedCurve::cellAt(double sourceSeconds) const {
    auto after = std::upper_bound(cellStart_.begin(), cellStart_.end(), sourceSeconds);
    return static_cast<size_t>(after - cellStart_.begin()) - 1;
}

double SpeedCurve::targetSecondsFor(double sourceSeconds) const {
    double last = cellStart_.back();
    if (sourceSeconds <= 0) {
        return sourceSeconds / points_.front().speed;
    }
    // Past the table the last speed holds. A single-point curve has its whole table at 0, so the
    // two outer branches do all its work: at 2x, 10 s becomes 5 s.
    if (sourceSeconds >= last) {
        return cellOutput_.back() + (sourceSeconds - last) / points_.back().speed;
    }
    size_t cell = cellAt(sourceSeconds);
    return cellOutput_[cell] + integrateFrom(cell, sourceSeconds);
}

double SpeedCurve::sourceSecondsFor(double targetSeconds) const {
    double lastOutput = cellOutput_.back();
    if (targetSeconds <= 0) {
        return targetSeconds * points_.front().speed;
    }
    if (targetSeconds >= lastOutput) {
        return cellStart_.back() + (targetSeconds - lastOutput) * points_.back().speed;
    }
    // Speeds are positive, so output time rises from cell to cell and can be searched like source
    // time.
    auto after = std::upper_bound(cellOutput_.begin(), cellOutput_.end(), targetSeconds);
    size_t cell = static_cast<size_t>(after - cellOutput_.begin()) - 1;
    // Newton's method on the cell's integral (its derivative is 1 / speed), kept inside a
    // shrinking bracket so that it cannot leave the cell.
    double low = cellStart_[cell], high = cellStart_[cell + 1];
    double wanted = targetSeconds - cellOutput_[cell];
    double s = low + wanted * speedAt(low);
    for (int i = 0; i < 50; ++i) {
        // A Newton step that leaves the bracket is replaced by the bracket's midpoint, so a poor
        // guess still narrows the search.
        if (!(s > low && s < high)) {
            s = (low + high) / 2;
        }
        double miss = integrateFrom(cell, s) - wanted;
        if (miss == 0) {
            break;
        }
        (miss > 0 ? high : low) = s;
        // A positive miss means s lies too far on, so it became the upper bound, and the step goes
        // back by the miss times the local speed.
        double next = s - miss * speedAt(s);
        if (std::abs(next - s) <= 1e-15 * (1 + s)) {
            s = next;
            break;
        }
        s = next;
    }
    // The loop can stop right after a step that was not yet held against the bracket, so the
    // result is limited to the cell here.
    return std::clamp(s, cellStart_[cell], cellStart_[cell + 1]);
}

media::Time SpeedCurve::targetTimeFor(media::Time source, int32_t timeScale) const {
    if (!source.isValid()) {
        return {};
    }
    return media::Time::fromSeconds(targetSecondsFor(source.seconds()), timeScale);
}

media::Time SpeedCurve::sourceTimeFor(media::Time target, int32_t timeScale) const {
    if (!target.isValid()) {
        return {};
    }
    return media::Time::fromSeconds(sourceSecondsFor(target.seconds()), timeScale);
}

// Maps the clip's length, not the last point's time, as the two may differ. If the points stop at
// 9.95 s of a 10 s clip at 0.5x, the last 0.05 s adds 0.1 s.
media::Time SpeedCurve::outputDuration(int32_t timeScale) const {
    return media::Time::fromSeconds(targetSecondsFor(clipSeconds_), timeScale);
}

}  // namespace velora::curves
