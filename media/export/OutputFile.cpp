#include "media/export/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace media {
namespace {

// "clip.mp4" gives ".", "/clip.mp4" gives "/" and "/a/clip.mp4" gives "/a".
std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkstemp's suffix: six letters or digits.
bool isTemporarySuffix(const std::string& suffix) {
    if (suffix.size() != 6) {
        return false;
    }
    for (char c : suffix) {
        // The cast matters: `isalnum` is undefined for negative values, which bytes of UTF-8 names
        // can be as plain `char`.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The destination's name as its temporary name holds it: ".<name>.partial-XXXXXX" must fit a
// file name's NAME_MAX bytes, which the destination's own name may take up to the last.
std::string keptName(const std::string& name) {
    constexpr size_t kAdded = sizeof(".") - 1 + sizeof(".partial-XXXXXX") - 1;
    return name.size() + kAdded <= NAME_MAX ? name : name.substr(0, NAME_MAX - kAdded);
}

// The destination's name (cut as keptName cuts it) for one of our temporary names
// (".<name>.partial-XXXXXX"); nothing for any other name.
std::optional<std::string> destinationNameOf(const std::string& name) {
    // The last marker counts, as the destination's own name may contain ".partial-". In
    // ".a.mp4.partial-Ab12Cd" it is at 6, the suffix starts 9 characters later, and the 5
    // characters from index 1 give "a.mp4". A marker below 2 would leave no name.
    const size_t marker = name.rfind(".partial-");
    if (name.empty() || name[0] != '.' || marker == std::string::npos || marker < 2 ||
        !isTemporarySuffix(name.substr(marker + 9))) {
        return std::nullopt;
    }
    return name.substr(1, marker - 1);
}

}  // namespace

MediaError writeError(int errnoValue, const std::string& written) {
    // A file being written has a temporary name; the user knows it by its destination's.
    std::string path = written;
    if (std::optional<std::string> destination = destinationNameOf(fileNameOf(written))) {
        path = directoryOf(written) + "/" + *destination;
    }
    switch (errnoValue) {
        case ENOSPC:
        case EDQUOT:
            return {MediaErrorCode::writeFailed,
                    "There is not enough space on the disk to save \"" + path + "\"."};
        case EACCES:
        case EPERM:
        case EROFS:
            return {MediaErrorCode::writeFailed, "Velora may not write \"" + path + "\"."};
        default:
            return {MediaErrorCode::writeFailed,
                    "\"" + path + "\" could not be written: " + std::strerror(errnoValue) + "."};
    }
}

void removeStaleTemporaries(const std::string& directory, const std::string& destinationPrefix) {
    constexpr time_t kStaleSeconds = 60 * 60;
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr) {
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        const std::optional<std::string> destination = destinationNameOf(name);
        if (!destination || destination->rfind(keptName(destinationPrefix), 0) != 0) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > kStaleSeconds) {
            ::unlinkat(::dirfd(folder), name.c_str(), 0);
        }
    }
    ::closedir(folder);
}

OutputFile::OutputFile(std::string destination) : destination_(std::move(destination)) {
    struct stat info {};
    if (::stat(destination_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error_ = MediaError{MediaErrorCode::writeFailed,
                            "\"" + destination_ + "\" is a folder, not a file."};
        return;
    }
    // Keep the real extension last: the muxer and players look at it.
    const std::string directory = directoryOf(destination_);
    removeStaleTemporaries(directory, fileNameOf(destination_));
    std::string pattern = directory + "/." + keptName(fileNameOf(destination_)) + ".partial-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        error_ = writeError(errno, destination_);
        return;
    }
    // mkstemp makes the file private; a finished movie gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temporaryPath_ = buffer.data();
}

OutputFile::~OutputFile() {
    if (!committed_ && !temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
    }
}

bool OutputFile::commit(MediaError* error) {
    if (temporaryPath_.empty()) {
        if (error && error_) {
            *error = *error_;
        }
        return false;
    }
    // Replaces an existing destination in one step. On failure `committed_` stays false, so the
    // destructor still removes the temporary file.
    if (::rename(temporaryPath_.c_str(), destination_.c_str()) != 0) {
        if (error) {
            *error = writeError(errno, destination_);
        }
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace media
