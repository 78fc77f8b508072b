#pragma once
// The clips the editing tests open, made once per test binary in a scratch folder of its own, and
// how lists print in failed expectations.
// The tests' thread only.
#include <ostream>
#include <string>

#include "editing/Edit.h"

namespace velora::editing {
// Failed expectations show a list as its project text.
void PrintTo(const EditList& list, std::ostream* out);
void PrintTo(const Edit& edit, std::ostream* out);
}  // namespace velora::editing

namespace velora::editing::testing {

// A 4-second H.264 + AAC movie, 160 x 120 at 10 pictures a second.
inline constexpr double kClipSeconds = 4.0;
const std::string& fourSecondClip();

}  // namespace velora::editing::testing
