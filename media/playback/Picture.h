#pragma once
// A picture on its way to the screen, and the per-picture step a player may run on it.
#include <cstdint>
#include <functional>
#include <optional>

#include "media/Time.h"
#include "media/playback/RgbaImage.h"

namespace media {

struct Picture {
    RgbaImage image;
    Time time;  // presentation time
    uint64_t generation = 0;
    // Set on the picture a seek landed on: the time playback goes on from (the requested time
    // for an exact seek, the picture's own time for one that took a picture within tolerance).
    std::optional<Time> landing;
};

// Changes a picture in place (or replaces it) just before it is queued. Runs on the decoder's
// thread, once per queued picture.
using PictureProcessor = std::function<void(RgbaImage& picture, Time time)>;

}  // namespace media
