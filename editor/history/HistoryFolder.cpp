#include "editor/history/HistoryFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

namespace velora::editor::history {
namespace fs = std::filesystem;

namespace {

// The process that made the folder `name` ("<process id>-<random>"); nothing for other names.
std::optional<pid_t> ownerOf(const std::string& name) {
    const auto dash = name.find('-');
    if (dash == std::string::npos || dash == 0) {
        return std::nullopt;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    // The whole part before the dash must be a number: "123-ab" gives 123, while "12x-ab" stops at
    // the x and is refused, as is a number too large for pid_t. Zero must not pass, because kill()
    // would take it as the caller's process group.
    if (error != std::errc() || end != name.data() + dash || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// Signal 0 delivers nothing and just tests for the process. ESRCH alone counts as gone, so in
// doubt the folder stays.
bool isRunning(pid_t pid) {
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The folder at `path`, opened (not through a link) and locked for this process alone; -1 when
// another holds it or it cannot be opened.
int openLocked(const fs::path& path) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return -1;
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// A folder last changed this long ago whose lock is free is abandoned even while a process of its
// id runs: its maker locks it straight after making it.
constexpr int kLockGraceSeconds = 10;

bool isOlderThanTheGrace(int folder) {
    struct stat status {};
    return ::fstat(folder, &status) == 0 && ::time(nullptr) - status.st_mtime > kLockGraceSeconds;
}

}  // namespace

HistoryFolder::HistoryFolder(const fs::path& root) {
    removeAbandoned(root);
    std::error_code code;
    fs::create_directories(root, code);
    std::string pattern = (root / (std::to_string(::getpid()) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        path_ = buffer.data();
        lock_ = openLocked(path_);
    }
}

HistoryFolder::~HistoryFolder() {
    if (!path_.empty()) {
        std::error_code code;
        fs::remove_all(path_, code);
    }
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

std::optional<KeptClip> HistoryFolder::keep(const std::string& clip, WhenLinkFails fallback) {
    std::error_code code;
    if (!isUsable() || !fs::is_regular_file(clip, code)) {
        return std::nullopt;
    }
    // The extension stays: whoever reads the kept clip (the result screen saving it) may go by it.
    const fs::path kept =
        path_ / (std::to_string(nextNumber_++) + fs::path(clip).extension().string());
    // Through a symbolic link to the file itself, whose content the link's target may not keep.
    if (::linkat(AT_FDCWD, clip.c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (fallback == WhenLinkFails::referToIt) {
            return KeptClip{clip, 0, false};
        }
        if (!fs::copy_file(clip, kept, code)) {
            // A copy that broke off, on a full disk for example, must not stay behind as half a
            // clip.
            fs::remove(kept, code);
            return std::nullopt;
        }
    }
    // On failure file_size returns the largest possible value, which would swamp the history's
    // byte count, so 0 is counted instead.
    const std::uintmax_t bytes = fs::file_size(kept, code);
    return KeptClip{kept.string(), code ? 0 : bytes, true};
}

void HistoryFolder::drop(const KeptClip& clip) const {
    if (clip.owned) {
        std::error_code code;
        fs::remove(clip.path, code);
    }
}

void HistoryFolder::removeAbandoned(const fs::path& root) {
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, code)) {
        const std::optional<pid_t> owner = ownerOf(entry.path().filename().string());
        std::error_code statusCode;
        if (!owner || *owner == ::getpid() || !fs::is_directory(entry.symlink_status(statusCode))) {
            continue;
        }
        // Locked means in use; the process id decides only for a folder just made, not locked
        // yet.
        const int folder = openLocked(entry.path());
        if (folder < 0) {
            continue;
        }
        if (!isRunning(*owner) || isOlderThanTheGrace(folder)) {
            std::error_code removeCode;
            fs::remove_all(entry.path(), removeCode);
        }
        ::close(folder);
    }
}

}  // namespace velora::editor::history
