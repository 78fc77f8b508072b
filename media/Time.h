#pragma once
// Rational media time (value / timeScale seconds) and time ranges. Exact integer arithmetic:
// positions and durations never drift through floating point. A result that does not fit 64 bits
// (only a broken file's times come near) is an invalid time. Any thread.
#include <compare>
#include <cstdint>
#include <string>

namespace media {

struct Time {
    int64_t value = 0;
    int32_t timeScale = 0;  // 0 marks an invalid time

    constexpr Time() = default;
    constexpr Time(int64_t v, int32_t scale) : value(v), timeScale(scale) {}

    constexpr bool isValid() const { return timeScale > 0; }
    double seconds() const;
    // The same instant in another time scale, rounded to the nearest tick (half away from zero).
    Time convertScale(int32_t newScale) const;
    std::string description() const;

    static Time fromSeconds(double seconds, int32_t preferredTimeScale);
};

inline constexpr Time kCMTimeZero{0, 1};

Time operator+(Time a, Time b);
Time operator-(Time a, Time b);
Time operator-(Time a);
bool operator==(Time a, Time b);
std::strong_ordering operator<=>(Time a, Time b);
Time min(Time a, Time b);
Time max(Time a, Time b);

// time × multiplier, kept in the time's own scale and rounded to the nearest tick.
Time multiplyByFloat64(Time time, double multiplier);
// time × num / den exactly where it fits the scale, rounded to the nearest tick otherwise.
Time multiplyByRatio(Time time, int64_t num, int64_t den);

struct TimeRange {
    Time start = kCMTimeZero;
    Time duration = kCMTimeZero;

    Time end() const { return start + duration; }
    bool isEmpty() const { return duration.value <= 0; }
    bool contains(Time t) const { return t >= start && t < end(); }
    TimeRange intersection(const TimeRange& other) const;
    friend bool operator==(const TimeRange& a, const TimeRange& b) {
        return a.start == b.start && a.duration == b.duration;
    }
};

TimeRange makeRange(Time start, Time duration);
TimeRange makeRangeFromStartToEnd(Time start, Time end);

}  // namespace media
