#pragma once
// The small sign on the Save button that the applied edits are still being rendered behind the
// screen: a thin bar along the button's foot and the button's tooltip "Rendering… 42 %"; nothing
// while no render runs. Never blocks anything. GUI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;

namespace velora::editor {

class BackgroundRender;

class RenderIndicator : public QWidget {
    Q_OBJECT

  public:
    RenderIndicator(QPushButton* button, BackgroundRender& render);

    // How far the bar shows the render, 0..1.
    float shownProgress() const { return progress_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void setBusy(bool busy);
    void follow(float progress);
    void place();

    QPointer<QPushButton> button_;
    QString idleToolTip_;
    float progress_ = 0.0f;
};

}  // namespace velora::editor
