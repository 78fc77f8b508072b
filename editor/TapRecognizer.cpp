/*
 * Turns a left press and release on one view into a tapped signal by filtering the view's events.
 * The press stores its global position; the release compares its own with that and clears it. Both
 * are consumed, so the view's own handlers do not see them, while other buttons pass through.
 */
#include "editor/TapRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velora::editor {

TapRecognizer::TapRecognizer(QWidget* view) : QObject(view), view_(view) {
    view->installEventFilter(this);
}

bool TapRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() != Qt::LeftButton) {
                return false;
            }
            pressedAt_ = press->globalPosition();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() != Qt::LeftButton || !pressedAt_) {
                return false;
            }
            const QPointF moved = release->globalPosition() - *pressedAt_;
            pressedAt_.reset();
            // A press that wandered off is a drag, not a tap.
            if (moved.manhattanLength() <= QApplication::startDragDistance()) {
                // Horizontal and vertical travel add up: 3 across and 4 down count as 7.
                emit tapped(view_);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace velora::editor
