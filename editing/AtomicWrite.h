#pragma once
// Writing a small text file so that readers see the old whole file or the new whole file, never a
// part: a temporary file beside it, flushed to the disk, renamed over it. Any thread.
#include <string>

namespace velora::editing {

// False, with the reason in `error`, when the file could not be written; what was at `path`
// is then untouched and no temporary file is left behind.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace velora::editing
