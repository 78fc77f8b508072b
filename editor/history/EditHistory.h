#pragma once
// The undo and redo of an editing session's applied edits. It keeps the current clip as it is
// when it becomes current (later tools may write over the same working-file name), the clips
// before the edits that can be undone, and the clips after the edits that were undone and can be
// redone, in a folder of its own (HistoryFolder). Bounded: the last `HistoryLimits::edits` edits,
// fewer when their clips exceed `HistoryLimits::bytes`; a new edit clears what could be redone. The
// clips go when they drop out of the history and when the history ends; the current clip and the
// session's original never do. One thread.

#include "editor/history/HistoryFolder.h"
#include "editor/history/KeptClip.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

namespace velora::editor::history {

// How many applied edits can be undone at most.
inline constexpr std::size_t kMaxUndoableEdits = 20;
// The disk the kept clips may take at most (their sizes summed, as if each were a copy; a hard
// link to a working file still in place costs less).
inline constexpr std::uintmax_t kHistoryDiskBudgetBytes = std::uintmax_t{2} << 30;  // 2 GiB

// What an edit history keeps at most.
struct HistoryLimits {
    std::size_t edits = kMaxUndoableEdits;
    std::uintmax_t bytes = kHistoryDiskBudgetBytes;
};

class EditHistory {
  public:
    // Keeps its clips in a new folder under `root` (see HistoryFolder).
    explicit EditHistory(const std::filesystem::path& root, HistoryLimits limits = {});

    // The session's first clip; nothing to undo or redo yet.
    void start(const std::string& original);
    // An applied edit, named `edit` ("Speed", "Trim", ...), made `clip` current. Clears what
    // could be redone. When `clip` cannot be kept the history starts over from it empty: an undo
    // must never skip a clip.
    void record(const std::string& clip, std::string edit);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The name of the edit the next undo (redo) takes back (makes again); empty when none.
    std::string undoName() const;
    std::string redoName() const;
    // The clip to make current: the one before the last edit (after the last undone one), kept
    // as it was then. Nothing when there is no such edit.
    std::optional<std::string> undo();
    std::optional<std::string> redo();

    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }
    // What the kept clips of the undo and redo lists count against the disk budget.
    std::uintmax_t keptBytes() const;
    // The kept current clip, when there is one.
    const std::optional<KeptClip>& current() const { return current_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

  private:
    // A kept clip and the name of the edit between it and its neighbour (the edit made after it
    // in the undo list, the edit that made it in the redo list).
    struct Step {
        KeptClip clip;
        std::string edit;
    };
    // Undo (from the undo list to the redo list) or redo (the other way): the last step of
    // `from` becomes current, the current clip the last step of `to`.
    std::optional<std::string> moveAcross(std::deque<Step>& from, std::deque<Step>& to);
    void dropAll(std::deque<Step>& steps);
    void keepWithinLimits();

    HistoryFolder folder_;
    HistoryLimits limits_;
    std::optional<KeptClip> current_;
    std::deque<Step> undo_;  // oldest first
    std::deque<Step> redo_;  // the next to redo last
};

}  // namespace velora::editor::history
