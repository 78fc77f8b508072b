#pragma once
// Writes indexed frames as a looping animated GIF through FFmpeg's GIF encoder and muxer (Qt can
// read GIFs but not write them).

#include <QImage>
#include <QString>
#include <QVector>

namespace velora::artwork {

// `frames`: Format_Indexed8 images of one size; a colour table entry with alpha 0 is the
// transparent colour. Each frame shows for `centiseconds`. Throws std::runtime_error on failure
// (a partly written file is removed).
void writeGif(const QString& path, const QVector<QImage>& frames, int centiseconds);

}  // namespace velora::artwork
