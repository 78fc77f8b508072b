#pragma once
// Whether a picture repeats another: a clip made at 24 pictures a second and stored at 30 shows one
// picture in five twice, a cartoon drawn on twos each drawing twice. Compares the luma planes block
// by block, so that a small thing moving in a still scene still makes a new picture. Any thread.
#include "media/interpolation/PlanarPicture.h"

namespace media::interpolation {

// True when every 16 × 16 block of `a`'s luma is within a level (of 255) of `b`'s on average:
// the same picture once more, up to the encoder's noise. Both have the same size and format.
bool repeatsPicture(const PlanarPicture& a, const PlanarPicture& b);

}  // namespace media::interpolation
