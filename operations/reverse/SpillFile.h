#pragma once
// A scratch file for what a reversal cannot keep in memory: unlinked as soon as it is made,
// so it is gone when closed, whatever happens to the process. One thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "media/MediaError.h"

namespace velora {

class SpillFile {
  public:
    static std::unique_ptr<SpillFile> create(const std::string& directory,
                                             media::MediaError* error);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    bool write(const void* data, size_t bytes, uint64_t offset, media::MediaError* error);
    bool read(void* data, size_t bytes, uint64_t offset, media::MediaError* error);
    // Gives the space back to the disk.
    bool clear(media::MediaError* error);

  private:
    SpillFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;  // for messages only: the name is unlinked
};

}  // namespace velora
