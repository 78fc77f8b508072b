/*
 * Paints a dimmed backdrop and a centred box with a spinner, status line, progress bar and Cancel
 * button over the parent widget, and takes the keys and mouse presses that land there. The setters
 * store state and request a repaint; no size is kept, since boxRect() works the box out afresh
 * from that state, and painting and button placement both start from it. Whatever changes the box
 * must therefore also call placeCancelButton(), as the button is a real child widget with no
 * layout to move it. Clicks and escapePressed are acted on by ProgressOverlay, which also resizes
 * this view with its window.
 */
#include "ui/ProgressOverlayView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace velora::ui {
namespace {

constexpr qreal spinnerSize = 38;
constexpr qreal boxPadding = 22;
constexpr qreal minimumBoxSide = 110;
constexpr qreal maximumTextWidth = 220;
constexpr int spokeCount = 12;
constexpr qreal rowGap = 14;
// The bar with its percentage, and the Cancel button, when shown.
constexpr qreal progressBoxWidth = 240;
constexpr qreal barHeight = 6;
// Taken off the right end of the progress row: a 240 wide box leaves a 196 wide row, so a 152 wide
// track.
constexpr qreal percentWidth = 44;
constexpr qreal progressRowHeight = 18;
constexpr int cancelWidth = 120;
constexpr int cancelHeight = 36;

}  // namespace

ProgressOverlayView::ProgressOverlayView(QWidget* window)
    : QWidget(window),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      spin_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);  // takes focus from the widgets it covers
    setAccessibleName(QStringLiteral("Progress"));
    cancel_->setObjectName(QStringLiteral("overlayCancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    cancel_->setAccessibleDescription(
        QStringLiteral("Stops the work and keeps the clip as it was"));
    cancel_->setFixedSize(cancelWidth, cancelHeight);
    cancel_->setAutoDefault(true);  // Return and Enter press it, as Space does
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->hide();
    // 0 and 360 are the same angle, so the endless loop shows no jump where it starts over.
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angleDegrees_ = value.toReal();
        // Only the box turns with the angle, so the mask around it isn't repainted at every step.
        // The aligned rectangle rounds outwards and covers fractional edges.
        update(boxRect().toAlignedRect());
    });
    QFont statusFont = font();
    statusFont.setPixelSize(15);
    statusFont.setWeight(QFont::DemiBold);
    setFont(statusFont);
    // An explicit hide keeps the view from appearing together with its parent; only setShown(true)
    // brings it up.
    hide();
}

void ProgressOverlayView::setLook(const Look& look) {
    look_ = look;
    QColor border = look.contentColor;
    border.setAlphaF(0.45f);
    // HexArgb keeps the alpha that a plain colour name would drop. The 18px radius is half of
    // cancelHeight, which gives the button its round ends.
    cancel_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %2; "
                       "border-radius: 18px; padding: 0; min-height: 0; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border: 2px solid %4; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(look.contentColor.name(), border.name(QColor::HexArgb),
                 QColor(look.contentColor.red(), look.contentColor.green(),
                        look.contentColor.blue(), 24)
                     .name(QColor::HexArgb),
                 look.accentColor.name()));
    update();
}

void ProgressOverlayView::setStatus(const QString& status) {
    status_ = status;
    placeCancelButton();
    update();
}

void ProgressOverlayView::setProgress(std::optional<float> fraction) {
    if (progress_ == fraction) {
        return;
    }
    // The bar's row adds 32 to the box height, which moves the button. A new fraction in the same
    // row moves nothing.
    const bool rowChanged = progress_.has_value() != fraction.has_value();
    progress_ = fraction;
    if (rowChanged) {
        placeCancelButton();
    }
    update();
}

void ProgressOverlayView::setCancellable(bool cancellable) {
    // ProgressOverlay::cancel() disables the button, so new work has to find it enabled again.
    // Visibility is set before placing, because boxRect() counts the button's row only when it
    // isn't hidden.
    cancel_->setEnabled(true);
    cancel_->setVisible(cancellable);
    placeCancelButton();
    if (cancellable && isVisible()) {
        cancel_->setFocus(Qt::OtherFocusReason);
    }
    update();
}

void ProgressOverlayView::setShown(bool shown) {
    if (shown) {
        if (parentWidget() != nullptr) {
            setGeometry(parentWidget()->rect());
        }
        // Must come before the focus choice: a child's isVisible() stays false while its parent is
        // hidden.
        show();
        raise();
        if (cancel_->isVisible()) {
            cancel_->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
        spin_->start();
    } else {
        spin_->stop();
        hide();
    }
}

QRectF ProgressOverlayView::statusRect() const {
    if (status_.isEmpty()) {
        return {};
    }
    const QFontMetricsF metrics(font());
    // Wraps at 220; the height of 1000 is just ample room. Callers use only the size of the
    // result, and the alignment and wrapping must match the drawText() in paintEvent().
    return metrics.boundingRect(QRectF(0, 0, maximumTextWidth, 1000),
                                Qt::AlignHCenter | Qt::TextWordWrap, status_);
}

QRectF ProgressOverlayView::boxRect() const {
    const QRectF text = statusRect();
    // isHidden() tells the button's own state even while the whole view is hidden, when
    // isVisible() would be false. That matters because status and button are set before the view
    // is shown.
    const bool extras = progress_.has_value() || !cancel_->isHidden();
    qreal width = std::max(minimumBoxSide, text.width() + 2 * boxPadding);
    if (extras) {
        width = std::max(width, progressBoxWidth);
    }
    // With a 100 by 18 status the box is 144 by 114. A bar makes it 240 by 146, and Cancel then
    // adds 50, for a height of 196.
    qreal height = spinnerSize + 2 * boxPadding + (text.isEmpty() ? 0 : text.height() + rowGap);
    if (progress_) {
        height += progressRowHeight + rowGap;
    }
    if (!cancel_->isHidden()) {
        height += cancelHeight + rowGap;
    }
    height = std::max(minimumBoxSide, height);
    return QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void ProgressOverlayView::placeCancelButton() {
    const QRectF box = boxRect();
    // A 240 by 196 box in a 390 by 844 view spans y 324 to 520, so the button goes to x 135, y
    // 462, just one rowGap below the progress row.
    cancel_->move(qRound(box.center().x() - cancelWidth / 2.0),
                  qRound(box.bottom() - boxPadding - cancelHeight));
}

void ProgressOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCancelButton();
}

void ProgressOverlayView::keyPressEvent(QKeyEvent* event) {
    // The Cancel button passes on keys it doesn't use, so Escape arrives here with the focus on
    // either. Repeats do no harm, as cancel() acts once.
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
    }
    event->accept();  // nothing it covers sees the key
}

void ProgressOverlayView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ProgressOverlayView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

bool ProgressOverlayView::focusNextPrevChild(bool /*next*/) {
    // Claims the focus move as done, so Tab can't leave the overlay. Qt asks the parent for a
    // child's move too, which covers the Cancel button.
    return true;
}

void ProgressOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintMask(painter);

    const QRectF box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    painter.fillPath(shape, look_.boxColor);

    const bool alone = status_.isEmpty() && !progress_ && cancel_->isHidden();
    // With nothing else to show, the minimum box is taller than spinner and padding, so the
    // spinner is centred instead of starting at the top.
    const qreal spinnerTop = alone ? box.center().y() - spinnerSize / 2 : box.top() + boxPadding;
    paintSpinner(painter,
                 QRectF(box.center().x() - spinnerSize / 2, spinnerTop, spinnerSize, spinnerSize));
    // Runs down the rows with the same heights and gaps that boxRect() adds up; change both
    // together or the rows will miss the box and the button.
    qreal top = spinnerTop + spinnerSize + rowGap;
    if (!status_.isEmpty()) {
        const QRectF text = statusRect();
        painter.setPen(look_.contentColor);
        const QRectF textArea(box.left() + boxPadding, top, box.width() - 2 * boxPadding,
                              text.height() + 2);
        painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, status_);
        top += text.height() + rowGap;
    }
    if (progress_) {
        paintProgress(painter, QRectF(box.left() + boxPadding, top, box.width() - 2 * boxPadding,
                                      progressRowHeight));
    }
}

// Needs progress_ to hold a value.
void ProgressOverlayView::paintProgress(QPainter& painter, const QRectF& row) {
    const QRectF track(row.left(), row.center().y() - barHeight / 2, row.width() - percentWidth,
                       barHeight);
    QColor trackColor = look_.contentColor;
    trackColor.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, barHeight / 2, barHeight / 2);
    const qreal fraction = std::clamp(static_cast<qreal>(*progress_), 0.0, 1.0);
    if (fraction > 0) {
        painter.setBrush(look_.accentColor);
        QRectF done = track;
        // Never narrower than the bar is high, so the ends stay round: 1% of a 152 wide track
        // would be 1.5, and 6 is drawn.
        done.setWidth(std::max(barHeight, track.width() * fraction));
        painter.drawRoundedRect(done, barHeight / 2, barHeight / 2);
    }
    QFont small = font();
    small.setPixelSize(13);
    painter.setFont(small);
    painter.setPen(look_.contentColor);
    // The percentage is cut, not rounded, so 0.999 reads 99%. The small addition makes up for
    // float error: 0.29f is slightly below 0.29 and would otherwise read 28%.
    painter.drawText(QRectF(track.right(), row.top(), percentWidth, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1%").arg(static_cast<int>(fraction * 100 + 1e-3)));
    painter.setFont(font());
}

void ProgressOverlayView::paintMask(QPainter& painter) {
    if (look_.gradientMask) {
        const QPointF centre = rect().center();
        // Half the diagonal as radius puts the darkest tone right at the corners.
        QRadialGradient gradient(centre, std::hypot(width(), height()) / 2);
        gradient.setColorAt(0.0, QColor(0, 0, 0, 0));
        gradient.setColorAt(1.0, QColor(0, 0, 0, 170));
        painter.fillRect(rect(), gradient);
    } else if (look_.maskColor.alpha() > 0) {
        painter.fillRect(rect(), look_.maskColor);
    }
}

void ProgressOverlayView::paintSpinner(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.translate(area.center());
    painter.rotate(angleDegrees_);
    const qreal radius = area.width() / 2;
    if (look_.spokes) {
        for (int i = 0; i < spokeCount; ++i) {
            QColor spoke = look_.contentColor;
            // Opacity climbs from 0.15 to about 0.93 clockwise, the way the spinner turns, so the
            // brightest spoke leads.
            spoke.setAlphaF(0.15f + 0.85f * static_cast<float>(i) / spokeCount);
            painter.setPen(QPen(spoke, 3.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.95));
            painter.rotate(360.0 / spokeCount);
        }
    } else {
        // Inset by half the track's pen width, so the stroke stays inside the area.
        const QRectF ring(-radius + 2, -radius + 2, 2 * radius - 4, 2 * radius - 4);
        QColor track = look_.contentColor;
        track.setAlphaF(0.14f);
        painter.setPen(QPen(track, 4));
        painter.drawEllipse(ring);
        // Starts at the top and runs anticlockwise, like the arc below. The arc covers three
        // quarters of the circle, so the colour has faded fully at 0.75, just where the tail ends.
        QConicalGradient tail(QPointF(0, 0), 90);
        QColor faded = look_.accentColor;
        faded.setAlpha(30);
        tail.setColorAt(0.0, look_.accentColor);
        tail.setColorAt(0.3, look_.accentColor);
        tail.setColorAt(0.75, faded);
        tail.setColorAt(1.0, faded);
        painter.setPen(QPen(QBrush(tail), 4.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, 270 * 16);  // head at the top, tail behind it
    }
    painter.restore();
}

}  // namespace velora::ui
