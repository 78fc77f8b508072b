#pragma once
// Flips a picture of 32-bit pixels (RGBA) left to right in place: what a player does to a track
// whose display matrix mirrors it, before the turn. Any thread.
#include <cstdint>

namespace media {

void mirrorLeftToRight(uint8_t* pixels, int width, int height, int bytesPerLine);

}  // namespace media
