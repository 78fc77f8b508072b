#pragma once
// Tracksew's private temporary folder. Any thread.
#include <string>

namespace tracksew {

// A per-user folder of mode 0700 under $TMPDIR (default /tmp), "tracksew-<uid>", created when
// missing and checked to be a real folder of ours (not a link); the path ends with a slash.
// When someone else holds that name, a fresh private folder beside it. Empty when neither
// can be had.
std::string privateTemporaryDirectory();

}  // namespace tracksew
