/*
 * Walks the list once, carrying the timeline length from edit to edit, and stops at the first
 * refusal.
 */
#include "editing/EditListCheck.h"

#include "editing/TimelineLength.h"

namespace velora::editing {

std::optional<EditListProblem> checkEditList(const EditList& list, double sourceSeconds) {
    double seconds = sourceSeconds;
    for (size_t i = 0; i < list.edits.size(); ++i) {
        if (std::optional<std::string> reason = checkEdit(list.edits[i], seconds)) {
            return EditListProblem{i, std::move(*reason)};
        }
        // 10 s at factor 2 leaves 5 s, the length a following trim is checked against.
        seconds = timelineSecondsAfter(EditList{{}, {list.edits[i]}}, seconds);
    }
    return std::nullopt;
}

}  // namespace velora::editing
