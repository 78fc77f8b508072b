// The eight speed buttons: a rounded tile with the factor ("0.25x" ... "2x") and a small meter
// of how fast it plays. The selected set is filled with the accent and ringed, so the chosen
// factor stands out in the panel.

#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace velora::artwork {
namespace {

constexpr int side = 60;
constexpr std::array<double, 8> factors{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

QString label(double factor) {
    return QString::number(factor, 'g', 3);
}

}  // namespace

QImage speedButton(int index, bool selected) {
    const double factor = factors.at(static_cast<size_t>(index));
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QRectF tile(1.5, 1.5, side - 3, side - 3);
    QPainterPath shape;
    shape.addRoundedRect(tile, 14, 14);
    if (selected) {
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, accent.lighter(108));
        fill.setColorAt(1, QColor(38, 140, 240));
        painter.fillPath(shape, fill);
        painter.setPen(QPen(white, 2));
        painter.drawPath(shape);
    } else {
        QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
        fill.setColorAt(0, card.lighter(118));
        fill.setColorAt(1, card);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(cardEdge, 1.5));
        painter.drawPath(shape);
    }

    // The number large, the "x" smaller beside it, centred together.
    const QColor textColor = selected ? QColor(8, 24, 44) : white;
    const QString number = label(factor);
    const QFont numberFont = typeface(number.size() > 3 ? 17 : 21, QFont::Bold);
    const QFont signFont = typeface(13, QFont::DemiBold);
    const qreal numberWidth = QFontMetricsF(numberFont).horizontalAdvance(number);
    const qreal signWidth = QFontMetricsF(signFont).horizontalAdvance(QStringLiteral("x"));
    const qreal left = (side - numberWidth - signWidth - 1) / 2;
    const qreal baseline = 33;
    painter.setPen(textColor);
    painter.setFont(numberFont);
    painter.drawText(QPointF(left, baseline), number);
    painter.setFont(signFont);
    QColor signColor = textColor;
    signColor.setAlphaF(0.75f);
    painter.setPen(signColor);
    painter.drawText(QPointF(left + numberWidth + 1, baseline), QStringLiteral("x"));

    // Meter: eight small bars, lit up to this factor.
    constexpr qreal barWidth = 3;
    constexpr qreal gap = 2;
    const qreal meterLeft = (side - (8 * barWidth + 7 * gap)) / 2;
    for (int bar = 0; bar < 8; ++bar) {
        const bool lit = bar <= index;
        QColor color = selected ? QColor(8, 24, 44) : (lit ? accent : cardEdge);
        if (selected && !lit) {
            color.setAlphaF(0.25f);
        }
        const qreal height = 3 + bar * 0.9;
        const QRectF rect(meterLeft + bar * (barWidth + gap), 48 - height, barWidth, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(rect, 1, 1);
    }
    return image;
}

}  // namespace velora::artwork
