/*
 * Keeps raw bytes in a temporary file that has no name on disk once it is made. Callers choose the
 * offsets and must remember them, since the file records nothing about its contents. Reads and
 * writes carry their own offset and loop until all bytes are moved, so a call either completes or
 * reports an error.
 */
#include "operations/reverse/SpillFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "media/export/OutputFile.h"

namespace velora {

std::unique_ptr<SpillFile> SpillFile::create(const std::string& directory,
                                             media::MediaError* error) {
    if (directory.empty()) {
        if (error) {
            *error = {media::MediaErrorCode::writeFailed,
                      "There is no folder for temporary files."};
        }
        return nullptr;
    }
    std::string pattern = directory;
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += ".velora-spill-XXXXXX";
    // `mkstemp` writes the chosen name over the X's, so it needs a writable copy ending in a zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        if (error) {
            *error = media::writeError(errno, pattern);
        }
        return nullptr;
    }
    ::unlink(name.data());
    // The name is already unlinked, so the system frees the space when the descriptor closes, even
    // after a crash. The path is kept for messages only.
    return std::unique_ptr<SpillFile>(new SpillFile(fd, name.data()));
}

SpillFile::~SpillFile() {
    ::close(fd_);
}

bool SpillFile::write(const void* data, size_t bytes, uint64_t offset, media::MediaError* error) {
    const char* from = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t written = ::pwrite(fd_, from, bytes, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write may take only part of the bytes, and the loop goes on with the rest; one that
        // takes none is reported as a full disk, since `errno` is not set then.
        if (written <= 0) {
            if (error) {
                *error = media::writeError(written < 0 ? errno : ENOSPC, path_);
            }
            return false;
        }
        from += written;
        bytes -= static_cast<size_t>(written);
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

bool SpillFile::read(void* data, size_t bytes, uint64_t offset, media::MediaError* error) {
    char* to = static_cast<char*>(data);
    while (bytes > 0) {
        ssize_t got = ::pread(fd_, to, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ends before the wanted bytes, which is an error here as well.
        if (got <= 0) {
            if (error) {
                *error = {media::MediaErrorCode::unreadableFile,
                          "The temporary file \"" + path_ + "\" could not be read back."};
            }
            return false;
        }
        to += got;
        bytes -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Empties the file but keeps it open for new writes; offsets handed out earlier no longer lead to
// their data.
bool SpillFile::clear(media::MediaError* error) {
    if (::ftruncate(fd_, 0) != 0) {
        if (error) {
            *error = media::writeError(errno, path_);
        }
        return false;
    }
    return true;
}

}  // namespace velora
