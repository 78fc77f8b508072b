// Byte-level rewrites of the picture track of an MP4 that the ffmpeg command line wrote (its index
// after its data): how a player is to turn it, and a last picture that claims to last hours, as
// an interrupted recorder leaves it, or nothing, as some phones write it. Test-only; any thread,
// each call independent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velora::footage {

// In place: the picture track's display matrix (libavutil's layout, 16.16 and 2.30 fixed point).
void setMp4DisplayMatrix(const std::string& path, const std::array<int32_t, 9>& matrix);

// In place: the picture track's last sample lasts `seconds` (as many as a 32-bit duration holds,
// or none), and the track's, the edit's and the movie's lengths say so.
void claimMp4LastSampleSeconds(const std::string& path, double seconds);

}  // namespace velora::footage
