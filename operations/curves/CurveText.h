#pragma once
// Curve points written as text, "T:S,T:S,..." (T seconds of the source, S the speed), as the
// command line takes them. Any thread.
#include <optional>
#include <string>
#include <vector>

#include "operations/curves/SpeedCurve.h"

namespace velora::curves {

// The points in `text`, read with "." whatever the locale; nothing, with the reason in `error`,
// when an entry is not two numbers joined by ":".
std::optional<std::vector<CurvePoint>> parseCurvePoints(const std::string& text,
                                                        std::string* error = nullptr);

}  // namespace velora::curves
