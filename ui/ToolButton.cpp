#include "ui/ToolButton.h"

#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace velora::ui {
namespace {

QRectF centered(const QSizeF& size, const QRectF& box) {
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

QRectF fitted(const QSizeF& image, const QRectF& box, Qt::AspectRatioMode mode) {
    return centered(image.scaled(box.size(), mode), box);
}

QSizeF logicalSize(const QPixmap& pixmap) {
    return pixmap.deviceIndependentSize();
}

}  // namespace

ToolButton::ToolButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    // Reachable by Tab (with a ring while it has the focus); a click does not take the focus, so
    // the screen's own keys (Space plays the preview) keep working after a tap.
    setFocusPolicy(Qt::TabFocus);
    normal_.titleColor = Qt::white;
}

void ToolButton::setImage(State state, const QPixmap& image) {
    (state == State::Normal ? normal_ : selected_).image = image;
    updateGeometry();
    update();
}

QPixmap ToolButton::image(State state) const {
    return look(state).image;
}

void ToolButton::setBackgroundImage(State state, const QPixmap& image) {
    (state == State::Normal ? normal_ : selected_).backgroundImage = image;
    update();
}

QPixmap ToolButton::backgroundImage(State state) const {
    return look(state).backgroundImage;
}

void ToolButton::setTitleColor(State state, const QColor& color) {
    (state == State::Normal ? normal_ : selected_).titleColor = color;
    update();
}

QColor ToolButton::titleColor(State state) const {
    return look(state).titleColor;
}

void ToolButton::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void ToolButton::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    update();
}

const ToolButton::Look& ToolButton::look(State state) const {
    if (state == State::Normal) {
        return normal_;
    }
    // A selected state that was given nothing looks like the normal state.
    return selected_.image.isNull() && selected_.backgroundImage.isNull() &&
                   !selected_.titleColor.isValid()
               ? normal_
               : selected_;
}

QSize ToolButton::sizeHint() const {
    QSizeF size = logicalSize(normal_.image).expandedTo(QSizeF(44, 44));
    if (!text().isEmpty()) {
        size.rheight() += fontMetrics().height() + 4;
        size.setWidth(std::max<qreal>(size.width(), fontMetrics().horizontalAdvance(text()) + 8));
    }
    return size.toSize();
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    painter.setClipPath(shape);

    const Look& current = look(currentState());
    if (backgroundColor_.alpha() > 0) {
        painter.fillPath(shape, backgroundColor_);
    }
    const QPixmap& background =
        current.backgroundImage.isNull() ? normal_.backgroundImage : current.backgroundImage;
    if (!background.isNull()) {
        painter.drawPixmap(fitted(logicalSize(background), bounds, Qt::KeepAspectRatioByExpanding),
                           background, background.rect());
    }

    QRectF imageBox = bounds;
    if (!text().isEmpty()) {
        const qreal titleHeight = fontMetrics().height() + 4;
        QRectF titleBox(bounds.left() + 2, bounds.bottom() - titleHeight, bounds.width() - 4,
                        titleHeight);
        if (!current.image.isNull()) {
            imageBox.setBottom(titleBox.top());
        } else {
            titleBox = bounds;
        }
        const QColor titleColor =
            current.titleColor.isValid() ? current.titleColor : normal_.titleColor;
        painter.setPen(isEnabled() ? titleColor : titleColor.darker(160));
        painter.setFont(font());
        painter.drawText(
            titleBox, Qt::AlignCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(titleBox.width())));
    }
    if (!current.image.isNull()) {
        const QSizeF natural = logicalSize(current.image);
        // Scale down to fit, never up past the image's own size: icons stay sharp.
        const QRectF target =
            natural.width() <= imageBox.width() && natural.height() <= imageBox.height()
                ? centered(natural, imageBox)
                : fitted(natural, imageBox, Qt::KeepAspectRatio);
        if (!isEnabled()) {
            painter.setOpacity(0.4);
        }
        painter.drawPixmap(target, current.image, current.image.rect());
        painter.setOpacity(1.0);
    }
    if (isDown()) {
        painter.fillPath(shape, QColor(0, 0, 0, 90));  // shows the touch while pressed
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme::highlight, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

bool ToolButton::event(QEvent* event) {
    // Space presses the focused button rather than a shortcut of the screen.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Space) {
            event->accept();
            return true;
        }
    }
    // A screen reader names the button as its tooltip does, unless it was given a name.
    if (event->type() == QEvent::ToolTipChange && accessibleName().isEmpty()) {
        setAccessibleName(toolTip());
    }
    return QAbstractButton::event(event);
}

void ToolButton::nextCheckState() {
    // Only code selects: a tap fires clicked() and leaves the selected state alone.
}

}  // namespace velora::ui
