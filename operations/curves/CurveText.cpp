/*
 * Cuts the text at its commas and each entry at its first colon, and reads a number from either
 * side. One bad entry ends the parse with no points at all. Only the form of the entries and their
 * count are checked here, not the range or order of the times and speeds.
 */
#include "operations/curves/CurveText.h"

#include <charconv>
#include <cmath>

namespace velora::curves {
namespace {

std::optional<double> readNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // `from_chars` accepts neither leading spaces nor a plus sign, so both are taken off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const char* end = text.data() + text.size();
    auto [parsed, code] = std::from_chars(text.data(), end, value);
    // The number must use up the whole text, so "1.5x" is refused; `from_chars` also reads "inf"
    // and "nan", which `isfinite` turns away.
    if (text.empty() || code != std::errc() || parsed != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::vector<CurvePoint>> parseCurvePoints(const std::string& text,
                                                        std::string* error) {
    std::vector<CurvePoint> points;
    std::string_view rest = text;
    while (true) {
        size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        size_t colon = entry.find(':');
        std::optional<double> seconds =
            colon == std::string_view::npos ? std::nullopt : readNumber(entry.substr(0, colon));
        std::optional<double> speed =
            colon == std::string_view::npos ? std::nullopt : readNumber(entry.substr(colon + 1));
        if (!seconds || !speed) {
            if (error) {
                *error = "\"" + std::string(entry) +
                         "\" is not a curve point: write SECONDS:SPEED, e.g. 1.5:0.5.";
            }
            return std::nullopt;
        }
        points.push_back({*seconds, *speed});
        if (points.size() > kMaximumCurvePoints) {
            if (error) {
                *error = "A speed curve holds at most " + std::to_string(kMaximumCurvePoints) +
                         " points.";
            }
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            return points;
        }
        // After a trailing comma the rest is empty, so "0:1," fails on an empty entry.
        rest.remove_prefix(comma + 1);
    }
}

}  // namespace velora::curves
