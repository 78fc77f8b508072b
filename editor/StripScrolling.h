#pragma once
// Makes a horizontal strip of buttons in a scroll area move the way a phone strip does: dragged
// with a finger, and turned by the mouse wheel in either direction. GUI thread only.

class QScrollArea;

namespace velora::editor {

void makeHorizontalStrip(QScrollArea* strip);

}  // namespace velora::editor
