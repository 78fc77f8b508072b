#pragma once
// The H.264 and HEVC levels' limits on picture size and picture rate (H.264 table A-1, HEVC
// table A.8): which level a stream needs once its pictures run faster. Any thread.
#include <optional>

namespace media {

enum class LevelCodec { h264, hevc };

// The level code as the stream writes it (H.264 level_idc: 40 for 4.0; HEVC general_level_idc:
// 30 × the level, 123 for 4.1), of the lowest level at or above `atLeast` whose limits hold
// pictures of `width` × `height` at `framesPerSecond`; nothing when none does.
std::optional<int> levelHolding(LevelCodec codec, int width, int height, double framesPerSecond,
                                int atLeast = 0);

// Whether level `level` holds pictures of `width` × `height` at `framesPerSecond`.
bool levelHolds(LevelCodec codec, int level, int width, int height, double framesPerSecond);

}  // namespace media
