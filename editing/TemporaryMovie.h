#pragma once
// Names for a render's intermediate movies: new, unguessable names in the user's private
// temporary folder, so that renders running side by side (in this process or another) never
// meet. Any thread.
#include <optional>
#include <string>

namespace velora::editing {

// privateTemporaryDirectory() + "render-" + a new UUID + `suffix`; nothing when there is no
// private temporary folder.
std::optional<std::string> temporaryMoviePath(const std::string& suffix);

}  // namespace velora::editing
