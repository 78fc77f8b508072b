#pragma once
// Drawing helpers and the painters of Velora's artwork. Everything is drawn with QPainter, so the
// repository holds no binary images: the build runs velora-artwork and packs its PNGs.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QVector>

namespace velora::artwork {

// The app's palette (the same colours as the screens' theme).
inline constexpr QColor accent{67, 198, 254};
inline constexpr QColor accentDeep{76, 92, 232};
inline constexpr QColor ink{13, 14, 18};
inline constexpr QColor card{36, 39, 47};
inline constexpr QColor cardEdge{60, 65, 78};
inline constexpr QColor white{255, 255, 255};

// A transparent (or filled) ARGB image of `width` x `height` pixels.
QImage canvas(int width, int height, const QColor& fill = Qt::transparent);
// Inter when installed, DejaVu Sans otherwise, at `pixelSize` and `weight`.
QFont typeface(qreal pixelSize, QFont::Weight weight);

// "speed1" ... "speed8" (normal) and "speed1a" ... "speed8a" (selected), index 0 ... 7.
QImage speedButton(int index, bool selected);
// Line icons, 64 x 64: white when normal, accent when selected.
QImage toolIcon(const QString& symbol, bool selected);
// "ic_more" / "ic_more1": the more-apps button.
QImage moreAppsIcon(bool selected);
// "mood_help", "mood_suggest", "mood_happy" and their "…_selected": the rating popup's moods.
QImage moodFace(const QString& mood, bool selected);
// The application's icon at `side` pixels; below 48 the mark is drawn bolder, without glow.
QImage appIcon(int side);
// "AppIcon-SIZE": the icon for the desktop's icon theme, with a margin (and a shadow from 64 up).
QImage desktopIcon(int side);
// "capture_record" / "capture_stop": the camera screen's shutter button.
QImage captureButton(bool recording, int side);
// The home screen's full-screen background.
QImage homeBackground(int width, int height);
// "model1": the sample picture the filter thumbnails are made from.
QImage samplePicture(int side);
// The music catalogue's row images "1" … "20", 144 x 144; null for a number it does not use.
QImage catalogueImage(int number);
// "musicanimate": the frames of the playing row's equaliser (96 x 48, indexed in
// equaliserPalette(), whose first entry is transparent), shown 8 centiseconds each.
QVector<QImage> equaliserFrames();
QVector<QRgb> equaliserPalette();
inline constexpr int equaliserCentiseconds = 8;

}  // namespace velora::artwork
