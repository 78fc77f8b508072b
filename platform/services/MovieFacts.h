#pragma once
// What a person wants to know about a movie file at a glance. Any thread (probes the file).

#include <QString>

namespace velora::platform {

// "0:12 · 1080 × 1920 · 4.2 MB" (duration, upright picture size, file size); the parts that cannot
// be read are left out, and an unreadable file gives its size only, or nothing.
QString describeMovie(const QString& moviePath);

}  // namespace velora::platform
