#pragma once
// One editing session on one source clip: the clip stays untouched, the session keeps the ordered
// edits made to it, the pending edit a panel is trying, and undo/redo as snapshots of the list.
// Every request succeeds whole or changes nothing. Its owner's thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/Edit.h"

namespace velora::editing {

class EditingSession {
  public:
    // A session with no edits on the clip at `source` (made absolute). Nothing, with the reason
    // for the user, when the clip cannot be edited.
    static std::unique_ptr<EditingSession> open(const std::string& source, std::string* error);
    // A session holding `list` (a project's or a recovered one), each edit checked on the
    // timeline it meets. The list counts as saved (see markNeverSaved); undo takes its edits
    // back one by one, last first.
    static std::unique_ptr<EditingSession> fromList(EditList list, std::string* error);

    const EditList& list() const { return list_; }
    double sourceSeconds() const { return sourceSeconds_; }
    // How long the timeline plays after the applied edits.
    double timelineSeconds() const { return timelineSeconds_; }

    // The edit a panel is trying, checked on the current timeline; on failure nothing changes.
    bool setPending(Edit edit, std::string* error = nullptr);
    const std::optional<Edit>& pending() const { return pending_; }
    void dropPending();
    // The applied edits and the pending one after them: what the preview plays.
    EditList listWithPending() const;

    // Appends the pending edit (false when there is none) and clears redo.
    bool applyPending(std::string* error = nullptr);
    // Checks and appends `edit`, clears redo and drops the pending edit (tried on the timeline
    // before this edit). On failure nothing changes.
    bool apply(Edit edit, std::string* error = nullptr);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Back to the list before the last change, or forward again; the pending edit is dropped.
    // False when there is nothing to undo or redo.
    bool undo();
    bool redo();
    // The kind of edit the next undo takes away or the next redo brings back.
    std::optional<EditKind> undoKind() const;
    std::optional<EditKind> redoKind() const;

    // Whether the list differs from the one last saved (an undo back to it counts as saved).
    bool hasUnsavedChanges() const { return !saved_ || list_ != *saved_; }
    void markSaved() { saved_ = list_; }
    // The list was never saved (one recovered after a crash): it counts as unsaved until the
    // next markSaved, whatever undo and redo do meanwhile.
    void markNeverSaved() { saved_.reset(); }

    // Called after every change of the list or of the pending edit.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

  private:
    // A list the session moved away from, and the kind of the change between it and its neighbour.
    struct Snapshot {
        EditList list;
        EditKind kind;
    };

    EditingSession(EditList list, double sourceSeconds);
    void adopt(EditList list);
    void changed() const;

    EditList list_;
    std::optional<EditList> saved_;  // nothing: never saved
    double sourceSeconds_;
    double timelineSeconds_;
    std::optional<Edit> pending_;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
    std::function<void()> listener_;
};

}  // namespace velora::editing
