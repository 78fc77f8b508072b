#pragma once
// Makes a horizontal strip of buttons in a scroll area move the way a phone strip does: dragged
// sideways with a finger (or the mouse) from anywhere on it, buttons included, and turned by the
// wheel in either direction. A drag never taps the button it started on. Where more of the strip
// lies beyond an end, that end fades out under an arrow; enabled again (its panel back in sight),
// the strip starts from its first button. GUI thread only.

class QScrollArea;

namespace velora::editor {

// Call once the strip's content widget and its buttons are in place.
void makeHorizontalStrip(QScrollArea* strip);

// Whether the strip's hint shows more of it beyond its left or its right end.
bool stripHasMoreBefore(const QScrollArea* strip);
bool stripHasMoreAfter(const QScrollArea* strip);

}  // namespace velora::editor
