#include "media/Time.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace media {
namespace {

__extension__ using Int128 = __int128;  // wide intermediates for exact products

// Rounds a × b / c to the nearest integer, half away from zero (128-bit intermediate); nothing
// when the result does not fit 64 bits.
std::optional<int64_t> rescale(int64_t a, int64_t b, int64_t c) {
    Int128 product = static_cast<Int128>(a) * b;
    Int128 half = c / 2;
    Int128 q = product >= 0 ? (product + half) / c : (product - half) / c;
    if (q > INT64_MAX || q < INT64_MIN) {
        return std::nullopt;
    }
    return static_cast<int64_t>(q);
}

// The common scale of two times: the larger when one divides the other, else their lcm
// when it fits, else the larger (rounding the other).
int32_t commonScale(int32_t a, int32_t b) {
    if (a == b) {
        return a;
    }
    int64_t lcm = std::lcm(static_cast<int64_t>(a), static_cast<int64_t>(b));
    if (lcm <= INT32_MAX) {
        return static_cast<int32_t>(lcm);
    }
    return std::max(a, b);
}

// `ticks` rounded to the nearest integer; nothing when it is not finite or does not fit 64 bits.
std::optional<int64_t> roundedTicks(double ticks) {
    constexpr double limit = 9.2e18;  // just under 2^63
    if (!(std::fabs(ticks) < limit)) {
        return std::nullopt;
    }
    return std::llround(ticks);
}

Int128 gcd128(Int128 a, Int128 b) {
    while (b != 0) {
        Int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

}  // namespace

double Time::seconds() const {
    if (!isValid()) {
        return std::nan("");
    }
    return static_cast<double>(value) / timeScale;
}

Time Time::convertScale(int32_t newScale) const {
    if (!isValid() || newScale <= 0) {
        return {};
    }
    if (newScale == timeScale) {
        return *this;
    }
    std::optional<int64_t> converted = rescale(value, newScale, timeScale);
    return converted ? Time{*converted, newScale} : Time{};
}

std::string Time::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "%lld/%d", static_cast<long long>(value), timeScale);
    return text;
}

Time Time::fromSeconds(double seconds, int32_t preferredTimeScale) {
    if (preferredTimeScale <= 0) {
        return {};
    }
    std::optional<int64_t> ticks = roundedTicks(seconds * preferredTimeScale);
    return ticks ? Time{*ticks, preferredTimeScale} : Time{};
}

Time operator+(Time a, Time b) {
    if (!a.isValid() || !b.isValid()) {
        return {};
    }
    int32_t scale = commonScale(a.timeScale, b.timeScale);
    Time left = a.convertScale(scale);
    Time right = b.convertScale(scale);
    int64_t sum = 0;
    // Only a broken file's times get this far; the sum is then no time at all.
    if (!left.isValid() || !right.isValid() ||
        __builtin_add_overflow(left.value, right.value, &sum)) {
        return {};
    }
    return {sum, scale};
}

Time operator-(Time a) {
    if (a.value == INT64_MIN) {
        return {};
    }
    return {-a.value, a.timeScale};
}

Time operator-(Time a, Time b) {
    return a + (-b);
}

bool operator==(Time a, Time b) {
    return (a <=> b) == std::strong_ordering::equal;
}

std::strong_ordering operator<=>(Time a, Time b) {
    // Invalid times order before every valid one and equal each other.
    if (!a.isValid() || !b.isValid()) {
        return a.isValid() <=> b.isValid();
    }
    Int128 left = static_cast<Int128>(a.value) * b.timeScale;
    Int128 right = static_cast<Int128>(b.value) * a.timeScale;
    return left <=> right;
}

Time min(Time a, Time b) {
    return b < a ? b : a;
}
Time max(Time a, Time b) {
    return a < b ? b : a;
}

Time multiplyByFloat64(Time time, double multiplier) {
    if (!time.isValid()) {
        return {};
    }
    std::optional<int64_t> ticks = roundedTicks(static_cast<double>(time.value) * multiplier);
    return ticks ? Time{*ticks, time.timeScale} : Time{};
}

Time multiplyByRatio(Time time, int64_t num, int64_t den) {
    if (!time.isValid() || den == 0) {
        return {};
    }
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Exact when the reduced value × num / (scale × den) keeps its scale within 32 bits.
    Int128 numerator = static_cast<Int128>(time.value) * num;
    Int128 scale = static_cast<Int128>(time.timeScale) * den;
    Int128 g = gcd128(numerator < 0 ? -numerator : numerator, scale);
    if (g > 0 && scale / g <= INT32_MAX && numerator / g <= INT64_MAX &&
        numerator / g >= INT64_MIN) {
        return {static_cast<int64_t>(numerator / g), static_cast<int32_t>(scale / g)};
    }
    std::optional<int64_t> product = rescale(time.value, num, den);
    return product ? Time{*product, time.timeScale} : Time{};
}

TimeRange TimeRange::intersection(const TimeRange& other) const {
    Time s = max(start, other.start);
    Time e = min(end(), other.end());
    if (e < s) {
        return {s, Time{0, s.timeScale}};
    }
    return {s, e - s};
}

TimeRange makeRange(Time start, Time duration) {
    return {start, duration};
}

TimeRange makeRangeFromStartToEnd(Time start, Time end) {
    return {start, end - start};
}

}  // namespace media
