#pragma once
// How long the timeline plays after the edits of a list: speed divides it, a curve makes it the
// curve's output duration, a trim keeps end - start, reverse, filter and music keep it. Any thread.
#include <cstddef>
#include <cstdint>

#include "editing/Edit.h"

namespace velora::editing {

// The timeline's length after the first `editCount` edits of `list` on a source of
// `sourceSeconds`. An edit that cannot apply to the timeline it meets (see checkEdit) leaves the
// length as it was.
double timelineSecondsAfter(const EditList& list, double sourceSeconds,
                            size_t editCount = SIZE_MAX);

}  // namespace velora::editing
