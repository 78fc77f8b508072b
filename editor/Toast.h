#pragma once
// A short message floating near the top of a screen, above whatever is there, fading out after
// a few seconds. Takes no input. GUI thread only.

#include <QLabel>

class QGraphicsOpacityEffect;

namespace velora::editor {

class Toast : public QLabel {
    Q_OBJECT

  public:
    // Lives on `host`; `topMarginPx` is its distance from the host's top edge.
    Toast(QWidget* host, int topMarginPx);

    // Shows `message` now (replacing one that is showing) for `visibleMs`, then fades it out.
    void showMessage(const QString& message, int visibleMs = 2500);
    bool isShowing() const { return showing_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();
    void fadeOut(int generation);

    QGraphicsOpacityEffect* opacity_;
    int topMarginPx_;
    int generation_ = 0;  // which showMessage a pending fade belongs to
    bool showing_ = false;
};

}  // namespace velora::editor
