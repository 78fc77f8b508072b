/*
 * Replaces a file's content in one step: the text goes to a uniquely named temporary file, is
 * flushed and closed, and only then takes the target's name. Each step that fails before the
 * rename leaves the target as it was.
 */
#include "editing/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace velora::editing {
namespace {

// Takes the error code as an argument because building the message could change errno; the
// constant false lets callers return it directly.
bool fail(std::string* error, const std::string& path, int code) {
    if (error) {
        *error = "\u201c" + path + "\u201d could not be written: " + std::strerror(code) + ".";
    }
    return false;
}

bool writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        // write may take only part: if 4096 of 10000 bytes go out, the next call starts at byte
        // 4096 with 5904 left.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    // The same directory means the same file system, which rename needs.
    std::string pattern = path + ".XXXXXX";
    // mkostemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(error, path, errno);
    }
    const std::string temporary(name.data());
    // mkostemp makes the file 0600; a project is as readable as a movie the user saves. (The
    // umask is not asked: reading it means changing it, for every thread at once.)
    ::fchmod(fd, 0644);
    const bool whole = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved before close can overwrite it.
    const int writeCode = errno;
    const bool closed = ::close(fd) == 0;
    if (!whole || !closed) {
        ::unlink(temporary.c_str());
        return fail(error, path, whole ? errno : writeCode);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, path, code);
    }
    return true;
}

}  // namespace velora::editing
