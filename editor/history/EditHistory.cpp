#include "editor/history/EditHistory.h"

#include <numeric>
#include <utility>

namespace velora::editor::history {

EditHistory::EditHistory(const std::filesystem::path& root, HistoryLimits limits)
    : folder_(root), limits_(limits) {}

void EditHistory::start(const std::string& original) {
    dropAll(undo_);
    dropAll(redo_);
    if (current_) {
        folder_.drop(*current_);
    }
    // The original is linked like any clip; where it cannot be, it is referred to where it lies
    // rather than copied (it may be large, and no tool writes over the user's own file).
    current_ = folder_.keep(original, HistoryFolder::WhenLinkFails::referToIt);
}

void EditHistory::record(const std::string& clip, std::string edit) {
    std::optional<KeptClip> kept = folder_.keep(clip, HistoryFolder::WhenLinkFails::copy);
    dropAll(redo_);
    if (kept && current_) {
        undo_.push_back({*current_, std::move(edit)});
    } else {
        dropAll(undo_);
        if (current_) {
            folder_.drop(*current_);
        }
    }
    current_ = std::move(kept);
    keepWithinLimits();
}

std::string EditHistory::undoName() const {
    return undo_.empty() ? std::string() : undo_.back().edit;
}

std::string EditHistory::redoName() const {
    return redo_.empty() ? std::string() : redo_.back().edit;
}

std::optional<std::string> EditHistory::undo() {
    return moveAcross(undo_, redo_);
}

std::optional<std::string> EditHistory::redo() {
    return moveAcross(redo_, undo_);
}

std::optional<std::string> EditHistory::moveAcross(std::deque<Step>& from, std::deque<Step>& to) {
    if (from.empty() || !current_) {
        return std::nullopt;
    }
    Step next = std::move(from.back());
    from.pop_back();
    // The edit between the two clips names the step either way.
    to.push_back({std::move(*current_), next.edit});
    current_ = std::move(next.clip);
    return current_->path;
}

std::uintmax_t EditHistory::keptBytes() const {
    auto add = [](std::uintmax_t sum, const Step& step) { return sum + step.clip.bytes; };
    return std::accumulate(redo_.begin(), redo_.end(),
                           std::accumulate(undo_.begin(), undo_.end(), std::uintmax_t{0}, add),
                           add);
}

void EditHistory::dropAll(std::deque<Step>& steps) {
    for (const Step& step : steps) {
        folder_.drop(step.clip);
    }
    steps.clear();
}

void EditHistory::keepWithinLimits() {
    while (!undo_.empty() && (undo_.size() > limits_.edits || keptBytes() > limits_.bytes)) {
        folder_.drop(undo_.front().clip);
        undo_.pop_front();
    }
}

}  // namespace velora::editor::history
