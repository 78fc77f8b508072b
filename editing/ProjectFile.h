#pragma once
// Project files (.velora): an edit list as JSON, read with one clear message for anything wrong
// and written whole or not at all. Any thread.
//
//   {"velora": 1, "source": "clip.mp4",
//    "edits": [{"speed": 0.5}, {"speed": 0.25, "smooth": true}, {"filter": "Noir"},
//              {"trim": {"start": 1.5, "end": 4.0}}, {"reverse": true},
//              {"curve": {"preset": "flash-in"}}, {"curve": {"points": [[0, 1], [3, 2]]}},
//              {"music": {"track": "Golden Hour"}}, {"music": {"track": "song.mp3"}}]}
//
// Paths (the source, a music file) may be relative to the project file's folder; a music track
// whose text is the title of a catalogue track is that track, any other text is a path.
#include <optional>
#include <string>

#include "editing/Edit.h"

namespace velora::editing {

// The version this Velora writes and the newest it reads.
inline constexpr int kProjectVersion = 1;
// A project file's extension, dot included.
inline constexpr char kProjectExtension[] = ".velora";

// The list in the project at `path`, its paths made absolute, every edit checked on the timeline
// it meets (so the source is opened). Nothing, with one sentence in `error` naming what is wrong
// and where, for a file that cannot be read, is not JSON, has an unknown key or edit, a value out
// of range, a trim outside its clip, a newer version, a missing source or music file.
std::optional<EditList> readProject(const std::string& path, std::string* error);

// Writes `list` to `path` (replacing it only once the new file is whole), its paths relative to
// the project's folder where they lie under it. False, with the reason, when it could not.
bool writeProject(const EditList& list, const std::string& path, std::string* error);

// The list as compact JSON in a fixed key order, its paths as they are: equal lists give equal
// text (a key for kept renders).
std::string projectJson(const EditList& list);

// Whether `track` is the title of a catalogue track rather than a sound file's path.
bool isCatalogueTitle(const std::string& track);

}  // namespace velora::editing
