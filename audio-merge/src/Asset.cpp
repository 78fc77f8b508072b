/*
 * Builds a merge input, reading the file only when no length is given.
 */
#include "media/Asset.h"
#include "Tracksew/Tracksew.h"

Tracksew::Asset::Asset(std::filesystem::path localURL_, float volume_, TracksewTime startTime_,
                       std::optional<TracksewTime> duration_)
    : localURL(std::move(localURL_)), volume(volume_), startTime(startTime_) {
    if (duration_) {
        duration = *duration_;
    } else if (auto asset = media::Asset::open(localURL)) {
        // Skipped when opening fails, which leaves the time scale 0, hence invalid.
        duration = {asset->duration().value, asset->duration().timeScale};
    }
}
