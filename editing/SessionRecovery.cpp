#include "editing/SessionRecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "editing/AtomicWrite.h"
#include "editing/ProjectFile.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"

namespace velora::editing {
namespace {

namespace fs = std::filesystem;

constexpr char kLockExtension[] = ".lock";

std::string lockPathFor(const std::string& listPath) {
    return fs::path(listPath).replace_extension(kLockExtension).string();
}

// Whether some live process holds the lock at `lockPath`.
bool isHeld(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

std::string SessionRecovery::directory() {
    return applicationDataDirectory() + "/Recovery/";
}

std::unique_ptr<SessionRecovery> SessionRecovery::start(std::string* error) {
    const std::string folder = directory();
    if (!createDirectory(folder, error)) {
        return nullptr;
    }
    const std::string name = folder + "session-" + makeUuidString();
    const std::string lockPath = name + kLockExtension;
    // Locked under a name no one looks at, then renamed into place: a lock file under its own
    // name is always held from the start, so one found free was left by a session that ended.
    // Read-only: the lock alone is held open, so the disk it lies on can still be made read-only
    // (remounted) while the session lives.
    const std::string unplaced = lockPath + ".new";
    const int fd = ::open(unplaced.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                        ::rename(unplaced.c_str(), lockPath.c_str()) == 0;
    if (!locked) {
        if (error) {
            *error = "The autosave of this edit could not be started: " +
                     std::string(std::strerror(errno)) + ".";
        }
        if (fd >= 0) {
            ::close(fd);
            removeQuietly(unplaced);
        }
        return nullptr;
    }
    return std::unique_ptr<SessionRecovery>(
        new SessionRecovery(name + kProjectExtension, lockPath, fd));
}

SessionRecovery::SessionRecovery(std::string listPath, std::string lockPath, int lockFd)
    : listPath_(std::move(listPath)), lockPath_(std::move(lockPath)), lockFd_(lockFd) {}

SessionRecovery::~SessionRecovery() {
    close();
}

bool SessionRecovery::save(const EditList& list, std::string* error) {
    if (lockFd_ < 0) {
        if (error) {
            *error = "The autosave of this edit has been closed.";
        }
        return false;
    }
    // The editor saves at every change, a pending edit's included: the same list is not written
    // (and flushed to the disk) again.
    if (saved_ && *saved_ == list) {
        return true;
    }
    if (list.edits.empty()) {
        removeQuietly(listPath_);
    } else if (!writeFileAtomically(listPath_, projectJson(list), error)) {
        saved_.reset();
        return false;
    }
    saved_ = list;
    return true;
}

void SessionRecovery::close() {
    if (lockFd_ < 0) {
        return;
    }
    removeQuietly(listPath_);
    removeQuietly(lockPath_);
    ::close(lockFd_);
    lockFd_ = -1;
}

std::vector<std::string> SessionRecovery::abandonedSessions() {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code status;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory(), status)) {
        const std::string path = entry.path().string();
        const fs::path listPath = fs::path(path).replace_extension(kProjectExtension);
        if (entry.path().extension() == kLockExtension && !isHeld(path) &&
            !fs::exists(listPath, status)) {
            removeQuietly(path);  // a session that ended before it had an edit to keep
            continue;
        }
        if (entry.path().extension() != kProjectExtension || isHeld(lockPathFor(path))) {
            continue;
        }
        std::error_code timeStatus;
        found.emplace_back(entry.last_write_time(timeStatus), path);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> paths;
    for (auto& [time, path] : found) {
        paths.push_back(std::move(path));
    }
    return paths;
}

void SessionRecovery::discard(const std::string& path) {
    const std::string lockPath = lockPathFor(path);
    if (isHeld(lockPath)) {
        return;  // a live session's, not abandoned
    }
    removeQuietly(path);
    removeQuietly(lockPath);
}

}  // namespace velora::editing
