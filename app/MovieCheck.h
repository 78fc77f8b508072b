#pragma once
// Whether a picked file can be edited: it exists, is a movie Velora can read, and has a picture.
// Any thread.

#include <QString>

#include <optional>

namespace velora::app {

// Why `path` cannot be edited, in a sentence for the user; nothing when it can.
std::optional<QString> movieRefusal(const QString& path);

}  // namespace velora::app
