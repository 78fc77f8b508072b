#pragma once
// What a music edit's track names: a sound file, or the title of one of the catalogue's tracks.
// Any thread.
#include <optional>
#include <string>

namespace velora::editing {

// The file itself when there is one at `track`, else the catalogue track with that title;
// nothing when neither exists.
std::optional<std::string> musicTrackPath(const std::string& track);

// The message for a track that names nothing.
std::string missingMusicTrackMessage(const std::string& track);

}  // namespace velora::editing
