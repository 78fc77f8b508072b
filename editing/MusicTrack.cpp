/*
 * Resolves a track by trying it as a path first; a check that fails does not throw but counts as
 * no file, so the catalogue is asked next.
 */
#include "editing/MusicTrack.h"

#include <filesystem>

#include "music/Catalogue.h"
#include "music/ResourceBundle.h"

namespace velora::editing {

std::optional<std::string> musicTrackPath(const std::string& track) {
    std::error_code error;
    if (std::filesystem::exists(track, error)) {
        return track;
    }
    return ResourceBundle::mainBundle().pathForResource(track, kCatalogueTrackType);
}

std::string missingMusicTrackMessage(const std::string& track) {
    return "There is no file and no catalogue track called \"" + track + "\".";
}

}  // namespace velora::editing
