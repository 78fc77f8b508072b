#pragma once
// Phone-sized content in a desktop-sized window: what a widget's layout holds stays at most
// `maximumWidth` wide (margins included) and centred, the layout's side margins growing by half
// of the width beyond it. At `maximumWidth` or narrower nothing changes. GUI thread only.

class QWidget;

namespace velora::ui {

// The phone width the screens were drawn for: tool bars, panels and button groups keep it.
inline constexpr int phoneContentWidth = 390;

// `widget` must have its layout already; its margins as they are now are the narrow ones.
void keepContentCentred(QWidget* widget, int maximumWidth = phoneContentWidth);

// The left edge of content `contentWidth` wide centred in `width` (0 when it does not fit).
int centredContentLeft(int width, int contentWidth = phoneContentWidth);

}  // namespace velora::ui
