/*
 * Supplies the filled premultiplied image that drawings start from and the font for their text,
 * Inter where installed and DejaVu Sans otherwise.
 */
#include "Artwork.h"

#include <QFontDatabase>

namespace velora::artwork {

QImage canvas(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(fill);
    return image;
}

QFont typeface(qreal pixelSize, QFont::Weight weight) {
    const bool hasInter = QFontDatabase::families().contains(QStringLiteral("Inter"));
    QFont font(hasInter ? QStringLiteral("Inter") : QStringLiteral("DejaVu Sans"));
    // Fractions are cut off: 17.8 becomes 17.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace velora::artwork
