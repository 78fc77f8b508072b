/*
 * Keeps a session's edit list, its undo and redo stacks and the pending edit in step. Opening
 * resolves the path, measures the clip and checks the list before a session exists. Later changes
 * of the list go through adopt, which recomputes the length, drops the pending edit and tells the
 * listener. Undo and redo hold whole lists, so moving between them needs no inverse edits.
 */
#include "editing/EditingSession.h"

#include <filesystem>
#include <utility>

#include "editing/EditListCheck.h"
#include "editing/SourceClip.h"
#include "editing/TimelineLength.h"

namespace velora::editing {
namespace {

bool refuse(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return false;
}

}  // namespace

std::unique_ptr<EditingSession> EditingSession::open(const std::string& source,
                                                     std::string* error) {
    return fromList(EditList{source, {}}, error);
}

std::unique_ptr<EditingSession> EditingSession::fromList(EditList list, std::string* error) {
    std::error_code status;
    const std::filesystem::path absolute = std::filesystem::absolute(list.source, status);
    // When the path cannot be made absolute it stays as given, and measuring the clip decides
    // whether it can be used.
    if (!status) {
        list.source = absolute.lexically_normal().string();
    }
    const std::optional<double> seconds = sourceClipSeconds(list.source, error);
    if (!seconds) {
        return nullptr;
    }
    if (std::optional<EditListProblem> problem = checkEditList(list, *seconds)) {
        // The index counts from 0 and the message from 1: editIndex 1 on a trim reads "Edit 2
        // (Trim) cannot apply: …".
        refuse(error, "Edit " + std::to_string(problem->editIndex + 1) + " (" +
                          editKindName(editKind(list.edits[problem->editIndex])) +
                          ") cannot apply: " + problem->reason);
        return nullptr;
    }
    return std::unique_ptr<EditingSession>(new EditingSession(std::move(list), *seconds));
}

// saved_ and timelineSeconds_ are built from list_, so list_ must stay declared before them.
EditingSession::EditingSession(EditList list, double sourceSeconds)
    : list_(std::move(list)),
      saved_(list_),
      sourceSeconds_(sourceSeconds),
      timelineSeconds_(timelineSecondsAfter(list_, sourceSeconds)) {
    // A reopened list can be taken back edit by edit to the bare clip, as if made just now.
    EditList before{list_.source, {}};
    for (const Edit& edit : list_.edits) {
        // For a speed then a trim this stores the empty list with speed, then the speed-only list
        // with trim; the first undo thus returns to the speed alone.
        undo_.push_back({before, editKind(edit)});
        before.edits.push_back(edit);
    }
}

bool EditingSession::setPending(Edit edit, std::string* error) {
    if (std::optional<std::string> reason = checkEdit(edit, timelineSeconds_)) {
        return refuse(error, std::move(*reason));
    }
    pending_ = std::move(edit);
    changed();
    return true;
}

void EditingSession::dropPending() {
    // With nothing pending the listener is not called.
    if (!pending_) {
        return;
    }
    pending_.reset();
    changed();
}

EditList EditingSession::listWithPending() const {
    EditList list = list_;
    if (pending_) {
        list.edits.push_back(*pending_);
    }
    return list;
}

bool EditingSession::applyPending(std::string* error) {
    if (!pending_) {
        return refuse(error, "There is no edit to apply.");
    }
    // apply takes its own copy, so the edit outlives the reset of pending_ in adopt. If it is
    // refused, the pending edit stays.
    return apply(*pending_, error);
}

bool EditingSession::apply(Edit edit, std::string* error) {
    if (std::optional<std::string> reason = checkEdit(edit, timelineSeconds_)) {
        return refuse(error, std::move(*reason));
    }
    const EditKind kind = editKind(edit);
    EditList next = list_;
    next.edits.push_back(std::move(edit));
    // The old list must be stored before adopt replaces it.
    undo_.push_back({list_, kind});
    redo_.clear();
    adopt(std::move(next));
    return true;
}

bool EditingSession::undo() {
    if (undo_.empty()) {
        return false;
    }
    Snapshot back = std::move(undo_.back());
    undo_.pop_back();
    // The kind names the change between the two lists, so it crosses to the other stack unchanged:
    // undoing a trim leaves a trim to redo.
    redo_.push_back({list_, back.kind});
    adopt(std::move(back.list));
    return true;
}

bool EditingSession::redo() {
    if (redo_.empty()) {
        return false;
    }
    Snapshot forward = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back({list_, forward.kind});
    adopt(std::move(forward.list));
    return true;
}

std::optional<EditKind> EditingSession::undoKind() const {
    return undo_.empty() ? std::nullopt : std::optional<EditKind>(undo_.back().kind);
}

std::optional<EditKind> EditingSession::redoKind() const {
    return redo_.empty() ? std::nullopt : std::optional<EditKind>(redo_.back().kind);
}

void EditingSession::adopt(EditList list) {
    list_ = std::move(list);
    // Measured from the source, not from the previous length, so it is right for undo as well as
    // for an added edit.
    timelineSeconds_ = timelineSecondsAfter(list_, sourceSeconds_);
    pending_.reset();
    // Last, so that a listener reading the session sees the new list, length and stacks together.
    changed();
}

void EditingSession::changed() const {
    if (listener_) {
        listener_();
    }
}

}  // namespace velora::editing
