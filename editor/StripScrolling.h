#pragma once
// Makes a horizontal strip of buttons in a scroll area move the way a phone strip does: dragged
// sideways with a finger (or the mouse) from anywhere on it, buttons included, and turned by the
// wheel in either direction. A drag never taps the button it started on. GUI thread only.

class QScrollArea;

namespace velora::editor {

// Call once the strip's content widget and its buttons are in place.
void makeHorizontalStrip(QScrollArea* strip);

}  // namespace velora::editor
