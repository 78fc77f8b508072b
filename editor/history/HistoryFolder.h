#pragma once
// The folder one editor keeps its history's clips in: ROOT/<process id>-<random>, so that editors
// in one process or in two running Velora windows never share one. Made on construction and
// removed, with everything in it, on destruction; the folders of earlier runs that ended without
// removing theirs are swept when a new one is made. The editor holds a lock on its folder while it
// lives, which the system lets go when its process ends however it ends: a folder whose lock is
// free belongs to nobody, even when another program now runs under its old process id. One
// thread.

#include "editor/history/KeptClip.h"

#include <filesystem>
#include <optional>
#include <string>

namespace velora::editor::history {

class HistoryFolder {
  public:
    // Sweeps the abandoned folders under `root` and makes a new one; isUsable() says whether it
    // could be made.
    explicit HistoryFolder(const std::filesystem::path& root);
    ~HistoryFolder();
    HistoryFolder(const HistoryFolder&) = delete;
    HistoryFolder& operator=(const HistoryFolder&) = delete;

    bool isUsable() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

    // What to do with a clip that cannot be linked into the folder (another file system, or one
    // without hard links).
    enum class WhenLinkFails { copy, referToIt };
    // Keeps the clip at `clip` as it is now, under a new name in the folder. A hard link costs no
    // copy and stays as it is: the tools write every result as a new file (renamed into place or
    // written after the old one was removed), never into an existing one. Nothing when the clip
    // cannot be kept.
    std::optional<KeptClip> keep(const std::string& clip, WhenLinkFails fallback);
    // Removes the file of a clip the folder owns; a clip it only refers to stays.
    void drop(const KeptClip& clip) const;

    // Removes the folders under `root` that nobody holds.
    static void removeAbandoned(const std::filesystem::path& root);

  private:
    std::filesystem::path path_;
    int lock_ = -1;  // the folder, opened and locked while it is ours
    unsigned long long nextNumber_ = 1;
};

}  // namespace velora::editor::history
