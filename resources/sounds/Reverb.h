#pragma once
// A small room for the catalogue's music: the classic Schroeder-Moorer design (eight damped comb
// filters and four all-passes per side, the right side's delays a little longer for width).
// Single-threaded.
#include "Synth.h"

namespace velora::sounds {

struct RoomSettings {
    double size = 0.75;    // 0 … 1: how long the tail rings
    double damping = 0.4;  // 0 … 1: how quickly the highs fade in the tail
    double wet = 0.22;     // level of the room added to the dry sound
};

// Adds the room's answer to `mix` in place.
void addRoom(Stereo& mix, const RoomSettings& settings);

}  // namespace velora::sounds
