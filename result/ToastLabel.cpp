#include "result/ToastLabel.h"

#include <QGraphicsOpacityEffect>

namespace velora::result {

ToastLabel::ToastLabel(QWidget* parent)
    : QLabel(parent), opacity_(new QGraphicsOpacityEffect(this)) {
    setProperty("role", "toast");
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(opacity_);
    setAlpha(0);
}

qreal ToastLabel::alpha() const {
    return opacity_->opacity();
}

void ToastLabel::setAlpha(qreal alpha) {
    opacity_->setOpacity(alpha);
    // Hidden at zero so that a faded toast costs nothing to draw.
    setVisible(alpha > 0);
}

}  // namespace velora::result
