#pragma once
// The sound format inside an export: planar 32-bit float at one rate and channel count.
#include <vector>

namespace media {

struct AudioFormat {
    int sampleRate = 44100;
    int channels = 2;
};

// Planar float samples: one vector per channel, all of the same length.
using PlanarBuffer = std::vector<std::vector<float>>;

inline PlanarBuffer makePlanarBuffer(const AudioFormat& format, size_t frames) {
    return PlanarBuffer(static_cast<size_t>(format.channels), std::vector<float>(frames, 0.0f));
}

}  // namespace media
