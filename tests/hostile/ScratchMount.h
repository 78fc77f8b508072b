// A small tmpfs the test mounts itself, to stand for a full or read-only disk. Needs the right to
// mount (root, or CAP_SYS_ADMIN); one thread.
#pragma once

#include <memory>
#include <string>

namespace velora::hostile {

class ScratchMount {
  public:
    // Mounts a tmpfs of `bytes` at the existing folder `path`; nothing (and the reason in
    // `whyNot`) when mounting is not permitted.
    static std::unique_ptr<ScratchMount> create(const std::string& path, long bytes,
                                                std::string* whyNot);
    ~ScratchMount();  // unmounts, even while files are open there
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    const std::string& path() const { return path_; }
    void makeReadOnly();
    // Writes a filler file until the file system has no byte left.
    void fill();

  private:
    explicit ScratchMount(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace velora::hostile
