#pragma once
// Checking a whole edit list against its source: each edit on the timeline as the edits before
// it leave it (a trim's range on that timeline, not the original clip's). Any thread.
#include <cstddef>
#include <optional>
#include <string>

#include "editing/Edit.h"

namespace velora::editing {

struct EditListProblem {
    size_t editIndex = 0;  // 0-based
    std::string reason;    // checkEdit's sentence
};

// The first edit of `list` that cannot apply on a source of `sourceSeconds`; nothing when all can.
std::optional<EditListProblem> checkEditList(const EditList& list, double sourceSeconds);

}  // namespace velora::editing
