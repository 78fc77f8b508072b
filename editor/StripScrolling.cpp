#include "editor/StripScrolling.h"

#include <QEvent>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

namespace velora::editor {
namespace {

// A strip has nothing to scroll vertically: the wheel's usual direction moves it sideways.
class WheelToHorizontal : public QObject {
  public:
    WheelToHorizontal(QScrollArea* strip) : QObject(strip), strip_(strip) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) {
            return QObject::eventFilter(watched, event);
        }
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        const int steps = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        QScrollBar* bar = strip_->horizontalScrollBar();
        bar->setValue(bar->value() - steps / 2);
        return true;
    }

  private:
    QScrollArea* strip_;
};

}  // namespace

void makeHorizontalStrip(QScrollArea* strip) {
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFrameShape(QFrame::NoFrame);
    strip->viewport()->installEventFilter(new WheelToHorizontal(strip));
    QScroller::grabGesture(strip->viewport(), QScroller::TouchGesture);
}

}  // namespace velora::editor
