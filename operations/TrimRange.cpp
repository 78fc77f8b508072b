/*
 * Turns trim times into text and back, and into the millisecond range that trimClip cuts. Text is
 * written and read with "." whatever the locale.
 */
#include "operations/TrimRange.h"

#include <charconv>
#include <cmath>

namespace velora {
namespace {

// Milliseconds: the finest step the trim range keeps.
constexpr int32_t kTrimTimeScale = 1000;

// Fixed notation with the shortest digits that round-trip in the value's own type; big enough
// for any double.
template <typename Number>
std::string shortestText(Number value) {
    char text[400];
    auto [end, code] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (code != std::errc()) {
        return "nan";
    }
    std::string result(text, end);
    // Whole numbers keep a decimal part, so 3 reads "3.0"; infinities and NaN stay as they are.
    if (std::isfinite(value) && result.find('.') == std::string::npos) {
        result += ".0";
    }
    return result;
}

}  // namespace

std::string integerText(int value) {
    return std::to_string(value);
}

std::string doubleText(double value) {
    return shortestText(value);
}

// Not widened to double first: 0.1f would then read "0.10000000149011612" instead of "0.1".
std::string floatText(float value) {
    return shortestText(value);
}

// Rounds to hundredths: 12.3456 gives "12.35" and 7 gives "7.0".
std::string labelText(double seconds) {
    return doubleText(std::round(seconds * 100) / 100);
}

std::optional<float> secondsFromText(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    auto [parsed, code] = std::from_chars(text.data(), end, value);
    // Trailing characters refuse the text, as in "1.5s", but a negative number passes; trimClip
    // refuses a negative start.
    if (code != std::errc() || parsed != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int wholeSeconds(media::Time duration) {
    if (!duration.isValid() || duration.value <= 0) {
        return 0;
    }
    // Integer division drops the fraction: 2999/1000 gives 2.
    return static_cast<int>(duration.value / duration.timeScale);
}

media::Time trimBoundary(float seconds) {
    return media::Time::fromSeconds(static_cast<double>(seconds), kTrimTimeScale);
}

media::TimeRange trimTimeRange(float startSeconds, float endSeconds) {
    return media::makeRangeFromStartToEnd(trimBoundary(startSeconds), trimBoundary(endSeconds));
}

}  // namespace velora
