/*
 * Turns the lengths of music and picture into a list of insertions by arithmetic alone, giving an
 * empty list for lengths it cannot use.
 */
#include "operations/MusicPlan.h"

#include <cmath>

namespace velora {

using media::kCMTimeZero;
using media::Time;

std::vector<MusicInsertion> planMusic(const MusicPlanInput& input) {
    const double v = input.pictureSeconds;
    const double a = input.musicDuration.seconds();
    const Time D = input.pictureTrackDuration;
    if (!std::isfinite(a) || a <= 0 || !std::isfinite(v) || v <= 0 || !D.isValid() ||
        D <= kCMTimeZero) {
        return {};
    }
    const int32_t T = input.musicDuration.timeScale;
    std::vector<MusicInsertion> plan;
    auto add = [&](Time duration, Time destination) {
        if (duration > kCMTimeZero) {
            plan.push_back({{kCMTimeZero, duration}, destination});
        }
    };
    // With v = 10 and a = 4, n is 2 and r is 2: whole copies go at 0 and 4 seconds, then 2 seconds
    // of music at 8. With v = 8, r is 0 and the two whole copies are enough.
    if (a < v) {
        const auto n = static_cast<int64_t>(std::trunc(v / a));
        const double r = std::fmod(v, a);
        for (int64_t i = 0; i < n; ++i) {
            add(input.musicDuration, Time::fromSeconds(a * static_cast<double>(i), T));
        }
        if (r > 0) {
            add(Time::fromSeconds(r, T), Time::fromSeconds(a * static_cast<double>(n), T));
        }
    } else {
        add(D, kCMTimeZero);
    }
    return plan;
}

}  // namespace velora
