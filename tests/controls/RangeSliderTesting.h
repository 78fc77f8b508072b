#pragma once

#include <QPoint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/RangeSlider.h"

// Helpers shared by the range slider tests: a shown slider of a chosen size, and pointer input.

// A top-level slider of width x height with the default values, shown (offscreen in tests).
std::unique_ptr<RangeSlider> makeShownSlider(int width, int height);

// Base of a table row: the row prints as its name, so test names and failures say which row ran.
struct NamedCase {
    std::string name;
};
inline std::ostream& operator<<(std::ostream& out, const NamedCase& row) {
    return out << row.name;
}

// Left-button press at `press`, one move to each x in `moveXs` at the press's y, then release.
void dragAcross(RangeSlider& slider, QPoint press, const std::vector<int>& moveXs);
