/*
 * Composes a fresh path for an intermediate movie.
 */
#include "editing/TemporaryMovie.h"

#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"

namespace velora::editing {

std::optional<std::string> temporaryMoviePath(const std::string& suffix) {
    const std::string folder = privateTemporaryDirectory();
    if (folder.empty()) {
        return std::nullopt;
    }
    // No separator is added here, so `folder` has to end in one.
    return folder + "render-" + makeUuidString() + suffix;
}

}  // namespace velora::editing
