// Line icons for the tool bar and the screens' actions, drawn on a 64 x 64 grid with rounded
// strokes, plus the more-apps button.

#include "Artwork.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <numbers>

namespace velora::artwork {
namespace {

// The shapes use literal coordinates on this grid, so changing it resizes the canvas without
// scaling the drawings.
constexpr int side = 64;
constexpr qreal stroke = 4.5;

using Symbol = std::function<void(QPainter&, const QColor&)>;

// Angles run anticlockwise from three o'clock, as in drawArc; the sine is subtracted because y
// grows downwards. Centre (32, 36), radius 15 and 45 degrees give about (42.6, 25.4).
QPointF onCircle(QPointF centre, qreal radius, qreal degrees) {
    const qreal radians = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

void speed(QPainter& p, const QColor&) {
    const QRectF dial(10, 14, 44, 44);
    // drawArc counts in sixteenths of a degree. From -30 the arc sweeps 240 degrees to 210,
    // leaving the bottom 120 degrees open.
    p.drawArc(dial, -30 * 16, 240 * 16);
    const QPointF centre = dial.center();
    // Five ticks 60 degrees apart, the first and last in line with the ends of the arc, and all
    // inside its radius of 22.
    for (qreal degrees : {210.0, 150.0, 90.0, 30.0, -30.0}) {
        p.drawLine(onCircle(centre, 16, degrees), onCircle(centre, 12.5, degrees));
    }
    p.drawLine(centre, onCircle(centre, 15, 45));
    // The hub is filled last, with the colour taken from the pen that toolIcon set up.
    p.setBrush(p.pen().color());
    p.drawEllipse(centre, 3.5, 3.5);
}

// The circles stay unfilled, because toolIcon starts with no brush, so their overlaps remain
// visible.
void filter(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(32, 24), 13, 13);
    p.drawEllipse(QPointF(24, 38), 13, 13);
    p.drawEllipse(QPointF(40, 38), 13, 13);
}

void reverse(QPainter& p, const QColor& color) {
    const QRectF loop(13, 13, 38, 38);
    // Starting at 110 degrees and sweeping 290 ends at 400, which is 40, so a gap of 70 degrees is
    // left at the top.
    p.drawArc(loop, 110 * 16, 290 * 16);
    // Arrow head at the start of the arc, pointing back (anticlockwise travel is reversed).
    const QPointF tip = onCircle(loop.center(), 19, 110);
    QPainterPath head;
    head.moveTo(tip + QPointF(-10, -3));
    head.lineTo(tip + QPointF(1, -1));
    head.lineTo(tip + QPointF(-4, 9));
    // Stroked before the brush is set below; a brush would fill this open path as if it were
    // closed.
    p.drawPath(head);
    // A small play mark inside, pointing left.
    p.setBrush(color);
    QPainterPath mark;
    mark.moveTo(26, 32);
    mark.lineTo(37, 25);
    mark.lineTo(37, 39);
    mark.closeSubpath();
    // A thinner pen than the icon's own, as the outline adds half its width, 1.25, around the
    // filled mark.
    p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark);
}

void trim(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(20, 46), 7, 7);
    p.drawEllipse(QPointF(44, 46), 7, 7);
    // Each blade starts on the edge of its ring and crosses to the other side: (25, 41) is about 7
    // from the centre (20, 46), which is the ring's radius.
    p.drawLine(QPointF(25, 41), QPointF(46, 12));
    p.drawLine(QPointF(39, 41), QPointF(18, 12));
}

void music(QPainter& p, const QColor& color) {
    QPainterPath beam;
    beam.moveTo(24, 44);
    beam.lineTo(24, 16);
    beam.lineTo(48, 11);
    beam.lineTo(48, 39);
    p.drawPath(beam);
    p.drawLine(QPointF(24, 23), QPointF(48, 18));
    // Set only after the stems and beam are stroked, since filling would close their open path.
    // Each note head reaches 1 past its stem, for example 18.5 + 6.5 = 25 against 24.
    p.setBrush(color);
    p.drawEllipse(QPointF(18.5, 45), 6.5, 5.5);
    p.drawEllipse(QPointF(42.5, 40), 6.5, 5.5);
}

void save(QPainter& p, const QColor&) {
    p.drawLine(QPointF(32, 10), QPointF(32, 38));
    QPainterPath arrow;
    arrow.moveTo(21, 28);
    arrow.lineTo(32, 39);
    arrow.lineTo(43, 28);
    p.drawPath(arrow);
    QPainterPath tray;
    tray.moveTo(12, 38);
    tray.lineTo(12, 50);
    // The curve's control point is the square corner (12, 54), which rounds the tray by 4 units.
    tray.quadTo(12, 54, 16, 54);
    tray.lineTo(48, 54);
    tray.quadTo(52, 54, 52, 50);
    tray.lineTo(52, 38);
    p.drawPath(tray);
}

void back(QPainter& p, const QColor&) {
    QPainterPath chevron;
    chevron.moveTo(38, 14);
    chevron.lineTo(20, 32);
    chevron.lineTo(38, 50);
    p.drawPath(chevron);
}

void play(QPainter& p, const QColor& color) {
    QPainterPath triangle;
    triangle.moveTo(22, 14);
    triangle.lineTo(50, 32);
    triangle.lineTo(22, 50);
    // Closing the path gives the last corner a round join like the other two.
    triangle.closeSubpath();
    p.setBrush(color);
    p.drawPath(triangle);
}

void pause(QPainter& p, const QColor& color) {
    // The bars span 18 to 27 and 37 to 46, leaving 18 free on either side of the 64 grid.
    p.setBrush(color);
    p.drawRoundedRect(QRectF(18, 14, 9, 36), 2.5, 2.5);
    p.drawRoundedRect(QRectF(37, 14, 9, 36), 2.5, 2.5);
}

void close(QPainter& p, const QColor&) {
    p.drawLine(QPointF(18, 18), QPointF(46, 46));
    p.drawLine(QPointF(46, 18), QPointF(18, 46));
}

void check(QPainter& p, const QColor&) {
    QPainterPath mark;
    mark.moveTo(14, 33);
    mark.lineTo(27, 46);
    mark.lineTo(50, 19);
    p.drawPath(mark);
}

void share(QPainter& p, const QColor&) {
    p.drawLine(QPointF(32, 8), QPointF(32, 38));
    QPainterPath arrow;
    arrow.moveTo(22, 18);
    arrow.lineTo(32, 8);
    arrow.lineTo(42, 18);
    p.drawPath(arrow);
    QPainterPath box;
    // The box is left open between x 24 and 40 at the top, so the arrow's shaft passes through the
    // opening at 32.
    box.moveTo(24, 26);
    box.lineTo(16, 26);
    box.lineTo(16, 54);
    box.lineTo(48, 54);
    box.lineTo(48, 26);
    box.lineTo(40, 26);
    p.drawPath(box);
}

void camera(QPainter& p, const QColor&) {
    QPainterPath body;
    body.moveTo(10, 22);
    body.lineTo(21, 22);
    body.lineTo(25, 15);
    body.lineTo(39, 15);
    body.lineTo(43, 22);
    body.lineTo(54, 22);
    body.lineTo(54, 50);
    body.lineTo(10, 50);
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(QPointF(32, 35), 9, 9);
}

void library(QPainter& p, const QColor& color) {
    p.drawRoundedRect(QRectF(10, 14, 44, 36), 5, 5);
    QPainterPath hills;
    hills.moveTo(12, 46);
    hills.lineTo(25, 32);
    hills.lineTo(34, 41);
    hills.lineTo(40, 35);
    hills.lineTo(52, 46);
    p.drawPath(hills);
    // The brush comes last so that the open line of hills is not filled; only the sun is solid.
    p.setBrush(color);
    p.drawEllipse(QPointF(41, 24), 3.5, 3.5);
}

void mail(QPainter& p, const QColor&) {
    p.drawRoundedRect(QRectF(9, 16, 46, 32), 5, 5);
    QPainterPath flap;
    flap.moveTo(11, 19);
    flap.lineTo(32, 35);
    flap.lineTo(53, 19);
    p.drawPath(flap);
}

void home(QPainter& p, const QColor&) {
    QPainterPath house;
    house.moveTo(10, 30);
    house.lineTo(32, 11);
    house.lineTo(54, 30);
    p.drawPath(house);
    QPainterPath walls;
    // The walls begin about one unit below the roof line at x 16, close enough for the two strokes
    // to merge.
    walls.moveTo(16, 26);
    walls.lineTo(16, 52);
    walls.lineTo(48, 52);
    walls.lineTo(48, 26);
    p.drawPath(walls);
}

void folder(QPainter& p, const QColor&) {
    QPainterPath outline;
    outline.moveTo(10, 20);
    outline.quadTo(10, 15, 15, 15);
    outline.lineTo(25, 15);
    outline.lineTo(30, 21);
    outline.lineTo(49, 21);
    outline.quadTo(54, 21, 54, 26);
    outline.lineTo(54, 46);
    outline.quadTo(54, 51, 49, 51);
    outline.lineTo(15, 51);
    outline.quadTo(10, 51, 10, 46);
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawLine(QPointF(10, 29), QPointF(54, 29));
}

void copy(QPainter& p, const QColor&) {
    p.drawRoundedRect(QRectF(24, 10, 28, 34), 5, 5);
    QPainterPath behind;
    // Nothing is filled, so the front sheet cannot hide this one. Only the visible part of the
    // outline is drawn, stopping 6 units left of the front sheet and 4 below it.
    behind.moveTo(18, 20);
    behind.lineTo(16, 20);
    behind.quadTo(12, 20, 12, 24);
    behind.lineTo(12, 50);
    behind.quadTo(12, 54, 16, 54);
    behind.lineTo(36, 54);
    behind.quadTo(40, 54, 40, 50);
    behind.lineTo(40, 48);
    p.drawPath(behind);
}

// A hooked arrow turning back to the left: half a loop over a line that ends in the head.
void undo(QPainter& p, const QColor&) {
    QPainterPath hook;
    hook.moveTo(18, 26);
    hook.lineTo(38, 26);
    hook.cubicTo(58, 26, 58, 52, 38, 52);
    hook.lineTo(26, 52);
    p.drawPath(hook);
    QPainterPath head;
    head.moveTo(27, 15);
    head.lineTo(16, 26);
    head.lineTo(27, 37);
    p.drawPath(head);
}

// The undo arrow, mirrored.
void redo(QPainter& p, const QColor& color) {
    p.save();
    // Together with the scale this maps x to 64 - x, so the arrow tip at 16 lands at 48. The
    // translation has to come first, or the mirrored drawing would fall off the canvas. save and
    // restore keep the flip from reaching the caller's painter.
    p.translate(side, 0);
    p.scale(-1, 1);
    undo(p, color);
    p.restore();
}

// Built once, on the first call, and returned by reference. toolIcon relies on that: the iterators
// it compares must come from the same table. A new icon needs its function and an entry here.
const QHash<QString, Symbol>& symbols() {
    static const QHash<QString, Symbol> table{
        {"speed", speed},   {"filter", filter},   {"reverse", reverse}, {"trim", trim},
        {"music", music},   {"save", save},       {"back", back},       {"play", play},
        {"pause", pause},   {"close", close},     {"check", check},     {"share", share},
        {"camera", camera}, {"library", library}, {"mail", mail},       {"home", home},
        {"folder", folder}, {"copy", copy},       {"undo", undo},       {"redo", redo},
    };
    return table;
}

}  // namespace

QImage toolIcon(const QString& symbol, bool selected) {
    const auto draw = symbols().constFind(symbol);
    if (draw == symbols().constEnd()) {
        // A null image marks an unknown symbol; main turns it into an error and a failed run.
        return {};
    }
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = selected ? accent : white;
    // The drawing functions start from this round pen and no brush, and change them only where
    // they need a solid part.
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    (*draw)(painter, color);
    return image;
}

QImage moreAppsIcon(bool selected) {
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = selected ? accent : white;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Tiles of 18 start at 12 and 34, which leaves 4 between them and a margin of 12 on
            // each side.
            const QRectF tile(12 + column * 22, 12 + row * 22, 18, 18);
            // Selected fills all four tiles; otherwise only the top right one is solid.
            if (selected || (row == 0 && column == 1)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawRoundedRect(tile, 5, 5);
            } else {
                painter.setPen(QPen(color, 3.5));
                painter.setBrush(Qt::NoBrush);
                // Inset by half the 3.5 pen width, so that the outer edge of the stroke lines up
                // with a filled tile.
                painter.drawRoundedRect(tile.adjusted(1.75, 1.75, -1.75, -1.75), 4, 4);
            }
        }
    }
    return image;
}

}  // namespace velora::artwork
