#pragma once
// Times and ranges of Tracksew's inputs: a rational value / timeScale seconds. Any thread.
#include <cmath>
#include <cstdint>
#include <limits>

struct TracksewTime {
    int64_t value = 0;
    int32_t timeScale = 0;  // 0 marks an invalid time

    constexpr TracksewTime() = default;
    constexpr TracksewTime(int64_t v, int32_t scale) : value(v), timeScale(scale) {}

    constexpr bool isValid() const { return timeScale > 0; }
    // NaN for an invalid time.
    double seconds() const {
        return isValid() ? static_cast<double>(value) / timeScale
                         : std::numeric_limits<double>::quiet_NaN();
    }
    // `seconds` rounded to the nearest tick of `timeScale` (600: a tick divides every usual
    // frame duration).
    static TracksewTime fromSeconds(double seconds, int32_t timeScale = 600) {
        return {std::llround(seconds * timeScale), timeScale};
    }
};

inline constexpr TracksewTime kTracksewTimeZero{0, 1};

struct TracksewTimeRange {
    TracksewTime start;
    TracksewTime duration;
};
