#pragma once
// The music plan: which stretches of a music track go where under a picture so that the music
// fills the picture's length exactly — whole copies back to back and one partial copy when the
// music is shorter, one copy cut at the picture's end otherwise. Arithmetic on media times only;
// nothing is opened. Any thread.
#include <vector>

#include "media/Time.h"

namespace velora {

struct MusicInsertion {
    media::TimeRange source;  // the stretch of the music's sound track
    media::Time destination;  // where it starts on the result's sound track
};

struct MusicPlanInput {
    double pictureSeconds = 0;         // v: the picture-only movie's duration
    media::Time musicDuration;         // the music file's duration: a in seconds, T its scale
    media::Time pictureTrackDuration;  // D: the result's picture track once inserted
};

// With a = musicDuration in seconds and T its time scale:
// - a < v: n = trunc(v / a) copies of [0, musicDuration) at a × i seconds (i < n), then, when
//   r = fmod(v, a) > 0, [0, r) at a × n; positions and r in time scale T.
// - otherwise: [0, D) at zero.
// A partial copy whose length rounds to no tick of T is left out (it would be an empty insertion).
// Empty when the music or the picture has no length (a or v not above zero or not finite, D
// invalid or not above zero).
std::vector<MusicInsertion> planMusic(const MusicPlanInput& input);

}  // namespace velora
