/*
 * Makes the per-user folder, or takes the existing one once it passes the ownership and mode
 * checks; otherwise it creates a uniquely named one beside it.
 */
#include "TemporaryDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tracksew {
namespace {

// A folder that is ours alone: a real directory (not a link), owned by us, mode 0700.
bool isPrivateDirectory(const std::string& path) {
    // lstat() looks at the name itself, so a link fails the directory test even when it points to
    // a directory.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        return false;
    }
    return (info.st_mode & 0777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

}  // namespace

std::string privateTemporaryDirectory() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string path = base + "/tracksew-" + std::to_string(::getuid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return "";
    }
    if (isPrivateDirectory(path)) {
        return path + "/";
    }
    std::string pattern = path + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp() rewrites the X's in place, hence the writable, null-terminated buffer.
    if (::mkdtemp(buffer.data()) == nullptr) {
        return "";
    }
    return std::string(buffer.data()) + "/";
}

}  // namespace tracksew
