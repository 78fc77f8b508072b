#pragma once
// A file written under a temporary name beside its destination and renamed into place only
// when complete: readers of the destination never see half a file, the destination may be the
// very file being read, and a failed write leaves nothing behind. One thread.
#include <optional>
#include <string>

#include "media/MediaError.h"

namespace media {

class OutputFile {
  public:
    // Creates the temporary file; fills `error` and gives an empty path on failure.
    explicit OutputFile(std::string destination);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& temporaryPath() const { return temporaryPath_; }
    const std::optional<MediaError>& error() const { return error_; }
    // Moves the finished file into place, replacing what was there.
    bool commit(MediaError* error);

  private:
    std::string destination_;
    std::string temporaryPath_;
    bool committed_ = false;
    std::optional<MediaError> error_;
};

// The message for a failed write, naming a full disk or missing permission plainly, and the file
// by its destination's name when `path` is an OutputFile's temporary one.
MediaError writeError(int errnoValue, const std::string& path);

}  // namespace media
