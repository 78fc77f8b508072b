#pragma once
// The autosave of one editor's edit list, so that a session ended by a crash, a kill or a power
// cut is offered back at the next start. Each live session owns two files under
// applicationDataDirectory() + "/Recovery/": NAME.velora (the list, a project file, replaced
// whole at each save) and NAME.lock, held by a flock for as long as the session lives. The
// kernel lets go of the lock when the process ends however it ends, so a list whose lock is free
// was abandoned. Its owner's thread only; abandonedSessions and discard from any thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/Edit.h"

namespace velora::editing {

class SessionRecovery {
  public:
    // Makes and locks this session's files. Nothing, with the reason, when the folder or the
    // lock cannot be had.
    static std::unique_ptr<SessionRecovery> start(std::string* error);
    ~SessionRecovery();
    SessionRecovery(const SessionRecovery&) = delete;
    SessionRecovery& operator=(const SessionRecovery&) = delete;

    // Keeps `list` as the one to offer back (an empty list leaves nothing to offer); the list
    // already kept is not written again. False, with the reason, when the disk refused; the last
    // saved list then stays.
    bool save(const EditList& list, std::string* error = nullptr);
    // The clean end of the session: its files are removed. The destructor does the same.
    void close();

    // The lists of sessions that ended without closing (project files, newest first). The lock
    // files of ended sessions that had nothing to keep are swept on the way.
    static std::vector<std::string> abandonedSessions();
    // Removes an abandoned session's files.
    static void discard(const std::string& path);

    // Where the recovery files live.
    static std::string directory();
    const std::string& path() const { return listPath_; }

  private:
    SessionRecovery(std::string listPath, std::string lockPath, int lockFd);

    std::string listPath_;
    std::string lockPath_;
    int lockFd_;
    std::optional<EditList> saved_;  // what the file holds now
};

}  // namespace velora::editing
