#pragma once
// File names Velora gives to the movies it hands out, and paths as people read them. Any thread.

#include <QString>

namespace velora::platform {

// "Velora 2026-12-15 20.31.19.m4v": the time now and the extension of `sourcePath` (".mp4" when it
// has none).
QString newMovieFileName(const QString& sourcePath);

// `path` with the home folder written as "~".
QString displayPath(const QString& path);

}  // namespace velora::platform
