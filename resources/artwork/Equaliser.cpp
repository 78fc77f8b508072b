// "musicanimate": the playing row's equaliser, seven accent bars rising and falling in a loop that
// joins up seamlessly. Drawn crisp (no antialiasing) in a few exact colours, so that the GIF's
// palette holds them without dithering and its background stays transparent.

#include "Artwork.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace velora::artwork {

QVector<QRgb> equaliserPalette() {
    QVector<QRgb> palette{qRgba(0, 0, 0, 0)};
    for (int band = 0; band < 8; ++band) {
        const QColor shade = QColor::fromRgbF(
            static_cast<float>((accent.redF() * (8 - band) + accentDeep.redF() * band) / 8),
            static_cast<float>((accent.greenF() * (8 - band) + accentDeep.greenF() * band) / 8),
            static_cast<float>((accent.blueF() * (8 - band) + accentDeep.blueF() * band) / 8));
        palette.push_back(shade.rgb());
    }
    return palette;
}

QVector<QImage> equaliserFrames() {
    constexpr int width = 96, height = 48, bars = 7, frameCount = 16;
    constexpr int barWidth = 8, gap = 5, left = (width - (bars * barWidth + (bars - 1) * gap)) / 2;
    const QVector<QRgb> palette = equaliserPalette();
    QVector<QImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        QImage frame = canvas(width, height);
        QPainter painter(&frame);
        painter.setPen(Qt::NoPen);
        const double phase = 2.0 * std::numbers::pi * f / frameCount;
        for (int b = 0; b < bars; ++b) {
            // Two partials per bar with whole-number speeds, so frame 16 equals frame 0.
            const double level =
                0.55 + 0.3 * std::sin(phase * 1 + b * 1.7) + 0.15 * std::sin(phase * 2 + b * 2.9);
            const int barHeight = std::max(4, static_cast<int>(std::lround(level * height)));
            const int x = left + b * (barWidth + gap);
            // Bands of the gradient from the bar's foot up.
            for (int y = 0; y < barHeight; y += 2) {
                const int band = std::min(7, y * 8 / height);
                painter.fillRect(QRect(x, height - y - 2, barWidth, 2),
                                 QColor::fromRgb(palette[7 - band + 1]));
            }
        }
        painter.end();
        frames.push_back(frame.convertToFormat(QImage::Format_Indexed8, palette,
                                               Qt::ThresholdDither | Qt::AvoidDither));
    }
    return frames;
}

}  // namespace velora::artwork
