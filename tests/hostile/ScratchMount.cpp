/*
 * Ties a size-limited tmpfs to an object's lifetime: the object exists only once the mount has
 * succeeded, and its destructor detaches it. In between, a test can use up the space or turn the
 * mount read-only.
 */
#include "ScratchMount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velora::hostile {

std::unique_ptr<ScratchMount> ScratchMount::create(const std::string& path, long bytes,
                                                   std::string* whyNot) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        if (whyNot) {
            *whyNot = "cannot mount a tmpfs at " + path + ": " + std::strerror(errno);
        }
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ScratchMount>(new ScratchMount(path));
}

ScratchMount::~ScratchMount() {
    ::umount2(path_.c_str(), MNT_DETACH);
}

void ScratchMount::makeReadOnly() {
    // A remount replaces the flags, so nosuid and nodev are repeated to keep them. It fails with
    // EBUSY while a file there is open for writing.
    if (::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr) != 0) {
        throw std::runtime_error("cannot make " + path_ + " read-only: " + std::strerror(errno));
    }
}

void ScratchMount::fill() {
    const std::string filler = path_ + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + filler);
    }
    const std::vector<char> block(4096, 'x');
    // A failed write halves the size, a successful one keeps it: 4096, 2048, down to 1, then 0
    // ends the loop.
    for (size_t size = block.size(); size > 0;) {
        const ssize_t written = ::write(fd, block.data(), size);
        if (written < 0) {
            size /= 2;  // the last pages, byte by byte at the end
        }
    }
    ::close(fd);
}

}  // namespace velora::hostile
