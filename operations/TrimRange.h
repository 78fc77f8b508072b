#pragma once
// How the trim tool writes and reads its range: seconds as text (the range kept between the
// slider and the export, and the labels under the strip) and the range an export gets from two
// 32-bit floats. Any thread.
#include <optional>
#include <string>

#include "media/Time.h"

namespace velora {

// Plain decimal digits: 42.
std::string integerText(int value);
// The shortest decimal text that reads back as the same double, never in exponent form, always
// with a fractional part: 0.0, 42.0, 3.57, 0.00001.
std::string doubleText(double value);
// The same for a 32-bit float, as the trim range carries its times: the shortest text that reads
// back as the same float, so 0.2f is 0.2 (not the 0.20000000298023224 of its double).
std::string floatText(float value);
// The double text of `seconds` rounded to two decimals, halves away from zero: 3.14159 -> 3.14.
std::string labelText(double seconds);
// A text made by the functions above read back as a 32-bit float; nothing when it is not a
// finite number from end to end.
std::optional<float> secondsFromText(const std::string& text);

// Whole seconds of `duration`, truncated towards zero (42.7 s -> 42).
int wholeSeconds(media::Time duration);

// A time of the trim range as the range carries it: widened to double, counted in milliseconds.
media::Time trimBoundary(float seconds);
// From trimBoundary(startSeconds) to trimBoundary(endSeconds).
media::TimeRange trimTimeRange(float startSeconds, float endSeconds);

}  // namespace velora
