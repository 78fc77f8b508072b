/*
 * Finds the largest font size, from the preferred one downwards, at which the wrapped text fits
 * the label. The constructor, the setters and resizeEvent all end in fitFont, which tries sizes
 * through fits and then sets the font.
 */
#include "result/rating/FittingLabel.h"

#include <QFontMetrics>

#include <climits>
#include <cmath>

namespace velora::rating {

FittingLabel::FittingLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    fitFont();
}

void FittingLabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjusts_ = adjusts;
    fitFont();
}

void FittingLabel::setPreferredPixelSize(int pixelSize) {
    preferredPixelSize_ = pixelSize;
    fitFont();
}

void FittingLabel::setText(const QString& text) {
    QLabel::setText(text);
    fitFont();
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitFont();
}

bool FittingLabel::fits(int pixelSize) const {
    QFont candidate = font();
    candidate.setPixelSize(pixelSize);
    const QFontMetrics metrics(candidate);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width(), INT_MAX),
                                              Qt::TextWordWrap | Qt::AlignCenter, text());
    return needed.width() <= width() && needed.height() <= height();
}

void FittingLabel::fitFont() {
    int pixelSize = preferredPixelSize_;
    if (adjusts_ && width() > 0 && height() > 0) {
        // Rounded up so the floor is not below the fraction: a preferred 16 gives 9.6, so 10. Text
        // that still doesn't fit there keeps that size.
        const int smallest = static_cast<int>(std::ceil(preferredPixelSize_ * minimumScaleFactor));
        while (pixelSize > smallest && !fits(pixelSize)) {
            --pixelSize;
        }
    }
    // Setting the font only on a change keeps repeated fits from causing needless layout work.
    if (font().pixelSize() != pixelSize) {
        QFont fitted = font();
        fitted.setPixelSize(pixelSize);
        setFont(fitted);
    }
}

}  // namespace velora::rating
