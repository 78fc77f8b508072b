#include "ui/ProgressOverlayView.h"

#include <QPainter>
#include <QPainterPath>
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

}  // namespace

ProgressOverlayView::ProgressOverlayView(QWidget* window)
    : QWidget(window), spin_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);  // takes focus from the widgets it covers
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angleDegrees_ = value.toReal();
        update(boxRect().toAlignedRect());
    });
    QFont statusFont = font();
    statusFont.setPixelSize(15);
    statusFont.setWeight(QFont::DemiBold);
    setFont(statusFont);
    hide();
}

void ProgressOverlayView::setLook(const Look& look) {
    look_ = look;
    update();
}

void ProgressOverlayView::setStatus(const QString& status) {
    status_ = status;
    update();
}

void ProgressOverlayView::setShown(bool shown) {
    if (shown) {
        if (parentWidget() != nullptr) {
            setGeometry(parentWidget()->rect());
        }
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
        spin_->start();
    } else {
        spin_->stop();
        hide();
    }
}

QRectF ProgressOverlayView::boxRect() const {
    const QFontMetricsF metrics(font());
    const QRectF text = status_.isEmpty()
                            ? QRectF()
                            : metrics.boundingRect(QRectF(0, 0, maximumTextWidth, 1000),
                                                   Qt::AlignHCenter | Qt::TextWordWrap, status_);
    const qreal width = std::max(minimumBoxSide, text.width() + 2 * boxPadding);
    const qreal height = std::max(
        minimumBoxSide, spinnerSize + 2 * boxPadding + (text.isEmpty() ? 0 : text.height() + 14));
    return QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void ProgressOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintMask(painter);

    const QRectF box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    painter.fillPath(shape, look_.boxColor);

    const qreal spinnerTop =
        status_.isEmpty() ? box.center().y() - spinnerSize / 2 : box.top() + boxPadding;
    paintSpinner(painter,
                 QRectF(box.center().x() - spinnerSize / 2, spinnerTop, spinnerSize, spinnerSize));
    if (!status_.isEmpty()) {
        painter.setPen(look_.contentColor);
        const QRectF textArea(box.left() + boxPadding, spinnerTop + spinnerSize + 14,
                              box.width() - 2 * boxPadding, box.bottom() - boxPadding);
        painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, status_);
    }
}

void ProgressOverlayView::paintMask(QPainter& painter) {
    if (look_.gradientMask) {
        const QPointF centre = rect().center();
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
            spoke.setAlphaF(0.15f + 0.85f * static_cast<float>(i) / spokeCount);
            painter.setPen(QPen(spoke, 3.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.95));
            painter.rotate(360.0 / spokeCount);
        }
    } else {
        const QRectF ring(-radius + 2, -radius + 2, 2 * radius - 4, 2 * radius - 4);
        QColor track = look_.contentColor;
        track.setAlphaF(0.14f);
        painter.setPen(QPen(track, 4));
        painter.drawEllipse(ring);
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
