#pragma once
// Sizes of the editor's layout, shared by the code that builds it and the code that places the
// floating parts (music choices, toast). GUI thread only.

#include <QColor>
#include <QSize>

class QLabel;

namespace velora::editor {

namespace layout {
inline constexpr int topBarHeightPx = 56;
inline constexpr int backButtonPx = 44;
inline constexpr int historyButtonPx = 36;  // undo and redo
inline constexpr int topBarSpacingPx = 4;
// The tool bar's height is the speed panel's shown offset: the panel rests right on top of it.
inline constexpr int toolBarHeightPx = 80;
inline constexpr int previewMarginPx = 12;
inline constexpr int speedViewHeightPx = 118;
inline constexpr int trimStripHeightPx = 44;
inline constexpr QSize musicToolViewSize{184, 96};
inline constexpr int musicLibraryTag = 100;
inline constexpr int musicCatalogueTag = 101;
inline constexpr int musicToolTag = 4;
}  // namespace layout

// Tool bar captions are white, the chosen tool's in the highlight colour.
void setCaptionColor(QLabel* caption, const QColor& color);

}  // namespace velora::editor
