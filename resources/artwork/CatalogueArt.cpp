// The music catalogue's row images "1" … "20": a rounded tile in a colour of its own, with a
// motif that tells the two lists apart at a glance — notes, a record, or sound bars for the music,
// a speech bubble for the dialogue lines — and the title's initials.

#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "music/Catalogue.h"

namespace velora::artwork {
namespace {

constexpr int side = 144;

// Each list walks once round the colour wheel in its row order, the two lists starting apart, so
// neighbouring rows differ a little and no two rows of a list look alike.
QColor baseColour(const CatalogueTrack& track) {
    const std::vector<CatalogueTrack> list = catalogueTracks(track.list);
    const auto position =
        std::find_if(list.begin(), list.end(),
                     [&](const CatalogueTrack& row) { return row.imageName == track.imageName; }) -
        list.begin();
    const double start = track.list == CatalogueList::music ? 330.0 : 150.0;
    const double hue = std::fmod(
        start + 360.0 * static_cast<double>(position) / static_cast<double>(list.size()), 360.0);
    return QColor::fromHsvF(static_cast<float>(hue / 360.0), 0.58f, 0.92f);
}

QString initials(const QString& title) {
    QString letters;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (letters.size() < 2) {
            letters += word.front().toUpper();
        }
    }
    return letters;
}

void drawNote(QPainter& p, QPointF head, qreal scale) {
    p.save();
    p.translate(head);
    p.scale(scale, scale);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), 9, 6.5);
    p.restore();
    p.drawRect(QRectF(head.x() + 6.5 * scale, head.y() - 40 * scale, 3.5 * scale, 40 * scale));
}

void drawMusicMotif(QPainter& p, int variant) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    switch (variant % 3) {
        case 0: {  // two beamed notes
            drawNote(p, QPointF(52, 92), 1.2);
            drawNote(p, QPointF(92, 84), 1.2);
            QPainterPath beam;
            beam.moveTo(60, 44);
            beam.lineTo(100, 36);
            beam.lineTo(100, 46);
            beam.lineTo(60, 54);
            beam.closeSubpath();
            p.drawPath(beam);
            break;
        }
        case 1: {  // a record with its label
            const QPointF centre(72, 66);
            p.drawEllipse(centre, 40, 40);
            p.setBrush(QColor(0, 0, 0, 70));
            p.drawEllipse(centre, 40, 40);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
            for (qreal r = 20; r < 38; r += 5) {
                p.drawEllipse(centre, r, r);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 235));
            p.drawEllipse(centre, 13, 13);
            p.setBrush(QColor(0, 0, 0, 90));
            p.drawEllipse(centre, 3, 3);
            break;
        }
        default: {  // sound bars
            const qreal heights[] = {26, 46, 64, 40, 56, 30, 18};
            for (int i = 0; i < 7; ++i) {
                const qreal h = heights[(i + variant) % 7];
                p.drawRoundedRect(QRectF(27 + i * 13, 70 - h / 2, 8, h), 4, 4);
            }
            break;
        }
    }
}

void drawDialogueMotif(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(26, 30, 92, 60), 26, 26);
    QPainterPath tail;
    tail.moveTo(48, 84);
    tail.lineTo(40, 104);
    tail.lineTo(66, 88);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(bubble.united(tail));
    p.setBrush(QColor(0, 0, 0, 110));
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(54 + i * 18, 60), 6, 6);
    }
}

}  // namespace

QImage catalogueImage(int number) {
    const CatalogueTrack* track = nullptr;
    for (const CatalogueTrack& candidate : catalogueTracks()) {
        if (candidate.imageName == std::to_string(number)) {
            track = &candidate;
        }
    }
    if (!track) {
        return {};
    }
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, side, side), 26, 26);
    const QColor colour = baseColour(*track);
    QLinearGradient fill(0, 0, side, side);
    fill.setColorAt(0, colour.lighter(118));
    fill.setColorAt(1, colour.darker(150));
    painter.fillPath(tile, fill);
    painter.setClipPath(tile);
    // A soft light from the top left.
    QRadialGradient glow(QPointF(30, 20), 120);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(image.rect(), glow);

    if (track->list == CatalogueList::dialogue) {
        drawDialogueMotif(painter);
    } else {
        drawMusicMotif(painter, number);
    }

    painter.setPen(QColor(255, 255, 255, 225));
    painter.setFont(typeface(20, QFont::Bold));
    painter.drawText(QRectF(14, side - 40, side - 28, 30), Qt::AlignRight | Qt::AlignVCenter,
                     initials(QString::fromStdString(track->title)));
    return image;
}

}  // namespace velora::artwork
