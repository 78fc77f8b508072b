#pragma once
// The editor's keys: Space plays or pauses the preview; Left and Right step one picture while it
// is paused; Home and End go to the first and the last picture; Escape closes the open panel
// without applying it, or goes back; Ctrl+S saves; Ctrl+Z undoes the last applied edit and
// Ctrl+Shift+Z (or Ctrl+Y) makes it again. They work while the editor is the screen on show (not
// under the overlay, nor under a screen it presents). GUI thread only.

#include <QObject>

#include <memory>

namespace velora::editor {

class PreviewPlayer;
class VideoEditController;

class EditorKeys : public QObject {
    Q_OBJECT

  public:
    explicit EditorKeys(VideoEditController& editor);

    void playOrPause();
    // `pictures` forward (negative: back), while paused.
    void step(int pictures);
    void jumpToStart();
    void jumpToEnd();
    void escape();
    void save();

  private:
    // The player on show: the trim panel's while it is open, else the preview's.
    std::shared_ptr<PreviewPlayer> shownPlayer() const;

    VideoEditController& editor_;
};

}  // namespace velora::editor
