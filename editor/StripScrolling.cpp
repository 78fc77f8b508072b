/*
 * Turns wheel and left-button mouse events on a scroll area into sideways scrolling. One filter
 * serves the viewport and the widgets inside it, so a drag works the same from a button or beside
 * it. A press records where the pointer and the scroll bar stood, moves past a threshold scroll
 * relative to that, and the release ends the drag.
 */
#include "editor/StripScrolling.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace velora::editor {
namespace {

// Watches the strip's viewport and everything on it.
class StripDrag : public QObject {
  public:
    explicit StripDrag(QScrollArea* strip) : QObject(strip), strip_(strip) {}

  protected:
    // Only input events touch the strip: others also arrive while it is being destroyed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Wheel: {
                // Nothing scrolls vertically here: the wheel's usual direction moves it sideways.
                const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
                QScrollBar* bar = strip_->horizontalScrollBar();
                // The larger axis wins, halved: a vertical delta of -120 raises the bar's value by
                // 60, and the bar keeps it within its range.
                bar->setValue(bar->value() -
                              (qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y()) / 2);
                return true;
            }
            case QEvent::MouseButtonPress: {
                auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() == Qt::LeftButton) {
                    // Global, because the widget under the pointer moves as the strip scrolls.
                    pressX_ = press->globalPosition().x();
                    pressValue_ = strip_->horizontalScrollBar()->value();
                    dragging_ = false;
                }
                // Passed on, so that a button still goes down and a press without a drag can
                // click.
                return false;
            }
            case QEvent::MouseMove: {
                auto* move = static_cast<QMouseEvent*>(event);
                if (!(move->buttons() & Qt::LeftButton)) {
                    return false;
                }
                const double distance = move->globalPosition().x() - pressX_;
                if (!dragging_ && qAbs(distance) < dragThresholdPx) {
                    return false;
                }
                dragging_ = true;
                if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                    button->setDown(false);  // released after a drag, it does not click
                }
                // Measured from the press, not from the last move: pressed at 300 with the bar at
                // 100, a pointer at 270 gives 130.
                strip_->horizontalScrollBar()->setValue(pressValue_ - qRound(distance));
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (dragging_) {
                    if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                        button->setDown(false);
                    }
                    dragging_ = false;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    static constexpr double dragThresholdPx = 8;
    QScrollArea* strip_;
    double pressX_ = 0;
    int pressValue_ = 0;
    bool dragging_ = false;
};

}  // namespace

void makeHorizontalStrip(QScrollArea* strip) {
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFrameShape(QFrame::NoFrame);
    auto* drag = new StripDrag(strip);
    strip->viewport()->installEventFilter(drag);
    // A button that accepts a mouse event keeps it from the viewport, so each child needs the
    // filter too. Widgets added later are not watched.
    for (QWidget* child : strip->viewport()->findChildren<QWidget*>()) {
        child->installEventFilter(drag);
    }
}

}  // namespace velora::editor
