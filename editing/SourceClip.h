#pragma once
// Whether a file can be the source of an editing session (it exists, is a movie Velora reads,
// has a picture and a duration), and how long it plays. Any thread.
#include <optional>
#include <string>

namespace velora::editing {

// The clip's length in seconds; nothing, with the reason for the user in `error`, when the file
// at `path` cannot be edited.
std::optional<double> sourceClipSeconds(const std::string& path, std::string* error = nullptr);

}  // namespace velora::editing
