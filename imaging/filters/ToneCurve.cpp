/*
 * Bakes control points into a lookup table in three steps: secants between neighbouring points, a
 * slope at each point limited to keep every segment monotone, then a cubic evaluated at each of
 * the 256 levels. Malformed points throw before any slope is computed.
 */
#include "imaging/filters/ToneCurve.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace imaging::kernels {

ToneTable toneTable(std::initializer_list<CurvePoint> points) {
    const std::vector<CurvePoint> p(points);
    const std::size_t n = p.size();
    // The size test comes first because front() and back() need a non-empty vector.
    if (n < 2 || p.front().input != 0 || p.back().input != 255) {
        throw std::invalid_argument("toneTable: the curve must run from input 0 to input 255");
    }
    std::vector<double> secant(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (p[i + 1].input <= p[i].input) {
            throw std::invalid_argument("toneTable: inputs must increase");
        }
        secant[i] = double(p[i + 1].output - p[i].output) / double(p[i + 1].input - p[i].input);
    }
    // Fritsch–Carlson: start from the mean of the neighbouring secants, flatten at extrema, and
    // shrink slopes that would overshoot.
    std::vector<double> slope(n);
    slope.front() = secant.front();
    slope.back() = secant.back();
    for (std::size_t i = 1; i + 1 < n; ++i) {
        slope[i] = secant[i - 1] * secant[i] <= 0.0 ? 0.0 : (secant[i - 1] + secant[i]) / 2.0;
    }
    // Neighbouring segments share a slope, but later steps only shrink it towards zero, so
    // segments already limited stay within bounds. A flat segment needs both slopes zero, and
    // skipping it avoids dividing by zero.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (secant[i] == 0.0) {
            slope[i] = slope[i + 1] = 0.0;
            continue;
        }
        const double a = slope[i] / secant[i];
        const double b = slope[i + 1] / secant[i];
        const double length = std::hypot(a, b);
        if (length > 3.0) {
            slope[i] = 3.0 * a / length * secant[i];
            slope[i + 1] = 3.0 * b / length * secant[i];
        }
    }
    return tableOf([&](double level) {
        const double x = level * 255.0;
        std::size_t i = 0;
        // Stops at the last segment, so 255 has an end point to its right.
        while (i + 2 < n && x > p[i + 1].input) {
            ++i;
        }
        const double h = p[i + 1].input - p[i].input;
        const double t = (x - p[i].input) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        // Cubic Hermite form; h converts slopes per input level into slopes per unit of t.
        const double y = (2 * t3 - 3 * t2 + 1) * p[i].output + (t3 - 2 * t2 + t) * h * slope[i] +
                         (-2 * t3 + 3 * t2) * p[i + 1].output + (t3 - t2) * h * slope[i + 1];
        return y / 255.0;
    });
}

}  // namespace imaging::kernels
