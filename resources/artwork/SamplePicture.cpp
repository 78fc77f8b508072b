// "model1": a bright little portrait at sunset (sky, sun, hills, a smiling face, flowers), with
// enough different colours and skin tones that each filter thumbnail looks different.

#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace velora::artwork {

// Paints from back to front, each layer covering what lies beneath, so the order of the blocks
// decides what stays visible.
QImage samplePicture(int side) {
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The floating divisor matters: a side of 150 scales by 0.5, where whole-number division would
    // give 0.
    painter.scale(side / 300.0, side / 300.0);  // drawn on a 300 x 300 grid
    painter.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, 0, 210);
    sky.setColorAt(0, QColor(92, 84, 214));
    sky.setColorAt(0.45, QColor(246, 110, 152));
    sky.setColorAt(1, QColor(255, 184, 108));
    painter.fillRect(QRectF(0, 0, 300, 300), sky);

    QRadialGradient sun(QPointF(214, 128), 70);
    sun.setColorAt(0, QColor(255, 246, 190));
    sun.setColorAt(0.55, QColor(255, 214, 110));
    // Alpha 0 at the same radius as the ellipse, so the glow fades into the sky without a hard
    // rim.
    sun.setColorAt(1, QColor(255, 180, 100, 0));
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(214, 128), 70, 70);

    QPainterPath farHills;
    farHills.moveTo(0, 190);
    farHills.cubicTo(60, 150, 110, 170, 160, 180);
    farHills.cubicTo(210, 160, 260, 150, 300, 175);
    farHills.lineTo(300, 300);
    // The path can stay open, since filling closes it along the left edge.
    farHills.lineTo(0, 300);
    painter.setBrush(QColor(64, 120, 170));
    painter.drawPath(farHills);
    QPainterPath nearHills;
    nearHills.moveTo(0, 225);
    nearHills.cubicTo(80, 195, 150, 230, 300, 205);
    nearHills.lineTo(300, 300);
    nearHills.lineTo(0, 300);
    QLinearGradient grass(0, 200, 0, 300);
    grass.setColorAt(0, QColor(46, 178, 140));
    grass.setColorAt(1, QColor(20, 110, 92));
    painter.setBrush(grass);
    painter.drawPath(nearHills);

    // The person: shoulders, neck, face, hair, features.
    QPainterPath shirt;
    shirt.moveTo(58, 300);
    shirt.cubicTo(62, 238, 92, 222, 130, 218);
    shirt.lineTo(170, 218);
    shirt.cubicTo(208, 222, 238, 238, 242, 300);
    shirt.closeSubpath();
    QLinearGradient shirtFill(0, 218, 0, 300);
    shirtFill.setColorAt(0, QColor(255, 112, 90));
    shirtFill.setColorAt(1, QColor(226, 64, 72));
    painter.setBrush(shirtFill);
    painter.drawPath(shirt);
    painter.setBrush(QColor(255, 214, 92));
    painter.drawEllipse(QPointF(150, 232), 12, 6);  // collar knot

    const QColor skin(242, 190, 152);
    // A slightly darker skin tone sets the neck apart from the face. The face is painted later and
    // reaches down to y 200, covering the top of the neck at 180.
    painter.setBrush(skin.darker(112));
    painter.drawRoundedRect(QRectF(136, 180, 28, 44), 10, 10);  // neck

    painter.setBrush(QColor(62, 38, 30));  // hair behind the face
    // Larger than the face ellipse below, so a rim of hair shows: 12 at the sides, 16 above and 10
    // under the chin.
    painter.drawEllipse(QRectF(94, 76, 112, 134));
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(106, 92, 88, 108));
    QPainterPath fringe;
    fringe.moveTo(100, 132);
    fringe.cubicTo(104, 80, 196, 72, 202, 132);
    fringe.cubicTo(186, 104, 150, 98, 132, 112);
    fringe.cubicTo(120, 118, 108, 124, 100, 132);
    painter.setBrush(QColor(74, 44, 34));
    painter.drawPath(fringe);

    painter.setBrush(QColor(44, 30, 36));
    painter.drawEllipse(QPointF(133, 146), 5, 6);
    painter.drawEllipse(QPointF(167, 146), 5, 6);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Both highlights sit 1.5 right of and 2 above their pupil's centre, so the light seems to
    // come from one side.
    painter.drawEllipse(QPointF(134.5, 144), 1.6, 1.6);
    painter.drawEllipse(QPointF(168.5, 144), 1.6, 1.6);
    painter.setBrush(QColor(250, 130, 130, 110));
    painter.drawEllipse(QPointF(124, 164), 9, 6);
    painter.drawEllipse(QPointF(176, 164), 9, 6);
    painter.setPen(QPen(QColor(176, 70, 76), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // From 200 degrees the arc sweeps 140 to 340, centred on 270, the lowest point, which makes a
    // smile.
    painter.drawArc(QRectF(136, 158, 28, 20), 200 * 16, 140 * 16);
    // The pen was on for the mouth alone; left on, it would outline the flowers.
    painter.setPen(Qt::NoPen);

    // Flowers in the grass.
    const struct {
        QPointF centre;
        QColor petals;
    } flowers[] = {{{26, 262}, QColor(255, 236, 96)},
                   {{48, 284}, QColor(255, 255, 255)},
                   {{262, 268}, QColor(190, 120, 255)},
                   {{284, 246}, QColor(255, 150, 200)}};
    for (const auto& flower : flowers) {
        painter.setBrush(flower.petals);
        for (int petal = 0; petal < 5; ++petal) {
            painter.save();
            // Moving to the flower before rotating turns the petal about the flower's own centre.
            // Five steps of 72 degrees make the full circle, and save and restore stop the turns
            // from adding up.
            painter.translate(flower.centre);
            painter.rotate(petal * 72);
            // The ellipse spans y -12 to 0, so each petal starts at the centre and points
            // outwards.
            painter.drawEllipse(QPointF(0, -6), 4, 6);
            painter.restore();
        }
        // Painted after the petals to cover the point where they meet.
        painter.setBrush(QColor(255, 170, 40));
        painter.drawEllipse(flower.centre, 3.5, 3.5);
    }
    return image;
}

}  // namespace velora::artwork
