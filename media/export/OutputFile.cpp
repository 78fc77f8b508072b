#include "media/export/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace media {
namespace {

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

}  // namespace

MediaError writeError(int errnoValue, const std::string& path) {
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

OutputFile::OutputFile(std::string destination) : destination_(std::move(destination)) {
    struct stat info {};
    if (::stat(destination_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error_ = MediaError{MediaErrorCode::writeFailed,
                            "\"" + destination_ + "\" is a folder, not a file."};
        return;
    }
    // Keep the real extension last: the muxer and players look at it.
    std::string name = fileNameOf(destination_);
    std::string pattern = directoryOf(destination_) + "/." + name + ".partial-XXXXXX";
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
