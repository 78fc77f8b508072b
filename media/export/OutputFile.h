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

// A run killed while writing leaves its temporary file behind, under a new name each time.
// Removes from `directory` those left for destinations whose names start with
// `destinationPrefix`: only our own naming, only plain files, only ones nobody has written to for
// an hour (a file being written is touched all the time). OutputFile does this for its own
// destination; a caller whose destinations change name every time sweeps their common prefix.
void removeStaleTemporaries(const std::string& directory, const std::string& destinationPrefix);

// The message for a failed write, naming a full disk or missing permission plainly, and the file
// by its destination's name when `path` is an OutputFile's temporary one.
MediaError writeError(int errnoValue, const std::string& path);

}  // namespace media
