#pragma once
// Recognises taps on a view: a left press and a release near it, on the view itself or on a
// child that lets presses through to it (as the player views do). GUI thread only.

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

class QWidget;

namespace velora::editor {

class TapRecognizer : public QObject {
    Q_OBJECT

  public:
    // Watches `view` from now on; lives as the view's child.
    explicit TapRecognizer(QWidget* view);

  signals:
    void tapped(QWidget* view);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> view_;
    std::optional<QPointF> pressedAt_;  // in global coordinates
};

}  // namespace velora::editor
