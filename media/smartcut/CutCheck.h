#pragma once
// The check a smart cut's result passes before it is kept: the pictures it should hold, the first
// at zero, and picture and sound lasting as long as the range. Probes the file; decodes nothing.
// One thread.
#include <optional>
#include <string>

namespace media::smartcut {

struct CutExpectation {
    size_t pictureCount = 0;
    double pictureSeconds = 0;
    double frameSeconds = 0;  // the longest a picture shows: the tolerance of the picture times
    std::optional<double> soundEndSeconds;
    double soundFrameSeconds = 0;
};

// Whether the movie at `path` meets `expected`; `why` says what is wrong when it does not.
bool meetsExpectation(const std::string& path, const CutExpectation& expected, std::string* why);

}  // namespace media::smartcut
