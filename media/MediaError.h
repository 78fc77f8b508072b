#pragma once
// The error the media layer reports: a code and a user-readable description. Any thread.
#include <string>

namespace media {

enum class MediaErrorCode {
    fileNotFound,
    unreadableFile,  // not a movie or sound file we can open
    noSuchTrack,     // the operation needs a track the file lacks
    invalidArgument,
    decodeFailed,
    encodeFailed,
    writeFailed,  // the disk refused: no room, no permission, ...
    cancelled,
    unsupported,
};

struct MediaError {
    MediaErrorCode code = MediaErrorCode::invalidArgument;
    std::string localizedDescription;
};

}  // namespace media
