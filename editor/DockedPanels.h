#pragma once
// The editor's layout in a desktop-wide window: the speed and filter panels span the preview's
// width and, while one is open, the picture ends above it instead of lying under it (a phone's
// panel slides over the picture, which a small screen cannot spare). At phone widths the panels
// keep the phone's width and slide over the picture as before. GUI thread only.

#include <QObject>

namespace velora::editor {

class VideoEditController;

namespace layout {
// Windows at least this wide are laid out as a desktop editor.
inline constexpr int desktopWidthPx = 600;
}  // namespace layout

class DockedPanels : public QObject {
    Q_OBJECT

  public:
    // Follows `editor`'s size and its panels' constraints from its first showing on.
    explicit DockedPanels(VideoEditController& editor);

    static bool isDesktopWidth(int widthPx) { return widthPx >= layout::desktopWidthPx; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followPanels();
    void apply();

    VideoEditController& editor_;
    bool following_ = false;
};

}  // namespace velora::editor
