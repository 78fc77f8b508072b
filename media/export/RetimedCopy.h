#pragma once
// The lossless speed change: a picture track's compressed pictures (H.264 or HEVC) copied as they
// are at a constant speed, their times scaled, the stream's own timing (the H.264 VUI's or the
// HEVC VPS's and VUI's tick rate, and the level where the faster pictures need a higher one)
// rewritten by libavcodec's metadata filters so that decoders agree with the container; only the
// sound is stretched and encoded. Any thread; the copy runs on the export's own.
#include <optional>
#include <string>

#include "media/Asset.h"

namespace media {

// The fastest picture rate a copy writes: above it players and decoders drop pictures.
inline constexpr double kMaxCopiedFrameRate = 120.0;

// Why the pictures of `picture` (a track of the file at `path`) cannot be copied at `speed`
// (source seconds per output second: 2 for twice as fast), or nothing when they can.
std::optional<std::string> retimedCopyRefusal(const std::string& path, const AssetTrack& picture,
                                              double speed);

}  // namespace media
