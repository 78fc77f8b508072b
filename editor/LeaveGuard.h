#pragma once
// Asks before the editor's work is lost: Back, Escape and closing the window with edits that
// have not been saved ask "Save / Discard / Cancel" first; closing the window while the overlay's
// work runs asks whether to stop it, and a render behind the screen stops before the window
// closes. Watches the editor's window for its close. GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;

namespace velora::editor {

class VideoEditController;

class LeaveGuard : public QObject {
    Q_OBJECT

  public:
    explicit LeaveGuard(VideoEditController& editor);

    // Runs `leave` at once when nothing would be lost; otherwise asks, and runs it on Discard,
    // saves on Save (the result screen) and does nothing on Cancel.
    void leaveAfterAsking(std::function<void()> leave);
    // The question on show, if any (tests, screenshots).
    QMessageBox* question() const { return question_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void askAboutEdits(std::function<void()> leave);
    void askAboutRunningWork();
    void closeWindowWhenWorkHasEnded();
    // Closes the window once the render behind the screen, if any, has stopped.
    void closeWindow();

    VideoEditController& editor_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> question_;
    bool closeAllowed_ = false;
};

}  // namespace velora::editor
