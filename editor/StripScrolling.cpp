#include "editor/StripScrolling.h"

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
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

// Over the strip's ends, a fade and an arrow where more of the strip lies beyond: without them a
// strip cut at a button's edge looks whole. Ignores the mouse.
class MoreBeyondHint : public QWidget {
  public:
    explicit MoreBeyondHint(QScrollArea* strip)
        : QWidget(strip), strip_(strip), viewport_(strip->viewport()) {
        setObjectName(QStringLiteral("moreBeyondHint"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(strip->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { update(); });
        connect(strip->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
                [this] { update(); });
        strip->installEventFilter(this);
        // The viewport's own resize: the strip's arrives before it lays its viewport out.
        strip->viewport()->installEventFilter(this);
        follow();
    }

    bool moreBefore() const { return strip_->horizontalScrollBar()->value() > 0; }
    bool moreAfter() const {
        const QScrollBar* bar = strip_->horizontalScrollBar();
        return bar->value() < bar->maximum();
    }

  protected:
    // Compares pointers only until the event is one it acts on: the strip's own events keep
    // coming while it is destroyed, when it is no longer a scroll area.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool onStrip = watched == strip_ || watched == viewport_;
        if (onStrip && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            follow();
        }
        // Opened again, the strip starts from its first button, where the user expects it.
        if (watched == strip_ && event->type() == QEvent::EnabledChange && strip_->isEnabled()) {
            strip_->horizontalScrollBar()->setValue(0);
        }
        return false;
    }

    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor shade = ui::theme::surface;
        QColor clear = shade;
        clear.setAlpha(0);
        // Level with the buttons, which may fill only part of the strip's height.
        const QWidget* content = strip_->widget();
        const QRect buttons = content != nullptr ? content->childrenRect() : QRect();
        const int middle = buttons.isEmpty()
                               ? height() / 2
                               : content->mapTo(strip_->viewport(), buttons.center()).y();
        const QRect band(0, buttons.isEmpty() ? 0 : middle - buttons.height() / 2, width(),
                         buttons.isEmpty() ? height() : buttons.height());
        if (moreBefore()) {
            paintEnd(painter, QRect(band.left(), band.top(), fadePx, band.height()), shade, clear,
                     -1);
        }
        if (moreAfter()) {
            paintEnd(painter, QRect(width() - fadePx, band.top(), fadePx, band.height()), clear,
                     shade, 1);
        }
    }

  private:
    static constexpr int fadePx = 44;

    void follow() {
        setGeometry(strip_->viewport()->geometry());
        raise();
    }

    // A fade from `from` to `to` across `area`, and a chevron on a dark disc pointing `direction`
    // (-1 left, 1 right) at its outer edge.
    static void paintEnd(QPainter& painter, const QRect& area, const QColor& from, const QColor& to,
                         int direction) {
        QLinearGradient fade(area.topLeft(), area.topRight());
        fade.setColorAt(0, from);
        fade.setColorAt(1, to);
        painter.fillRect(area, fade);
        const qreal x = direction > 0 ? area.right() - 12 : area.left() + 12;
        const qreal y = area.center().y();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawEllipse(QPointF(x, y), 11, 11);
        painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF chevron[] = {
            {x - 3.0 * direction, y - 6}, {x + 2.0 * direction, y}, {x - 3.0 * direction, y + 6}};
        painter.drawPolyline(chevron, 3);
    }

    QScrollArea* strip_;
    const QWidget* viewport_;
};

}  // namespace

bool stripHasMoreBefore(const QScrollArea* strip) {
    const auto* hint = strip->findChild<const MoreBeyondHint*>(QStringLiteral("moreBeyondHint"));
    return hint != nullptr && hint->moreBefore();
}

bool stripHasMoreAfter(const QScrollArea* strip) {
    const auto* hint = strip->findChild<const MoreBeyondHint*>(QStringLiteral("moreBeyondHint"));
    return hint != nullptr && hint->moreAfter();
}

void makeHorizontalStrip(QScrollArea* strip) {
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFrameShape(QFrame::NoFrame);
    auto* drag = new StripDrag(strip);
    strip->viewport()->installEventFilter(drag);
    for (QWidget* child : strip->viewport()->findChildren<QWidget*>()) {
        child->installEventFilter(drag);
    }
    new MoreBeyondHint(strip);
}

}  // namespace velora::editor
