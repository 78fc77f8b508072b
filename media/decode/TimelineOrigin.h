#pragma once
// Where a file's own timeline starts. Transport and program streams (camera .mts, broadcast
// recordings, DVD .vob) count from an arbitrary clock: their first picture may be 1.4 s or hours
// in. A sound file's first sample may sit after its zero too: an MP3 whose header gives the
// encoder's delay has its packets start at zero and its first sample (the delay skipped) 25 ms
// in. Velora's times for such files count from their earliest track's start, so a clip or a song
// starts at zero, as ffmpeg counts them; for every other movie the file's times stand. Every
// reader of a file's packets and frames goes through this, so that they all agree. Any thread.
#include "media/FfmpegHandles.h"
#include "media/Time.h"

namespace media {

// The file time that is Velora's zero for `format` (opened, its streams found).
Time timelineOrigin(const AVFormatContext* format);

// Whether `format` holds a picture track (a cover picture is none): a movie, not a sound file.
bool holdsPictures(const AVFormatContext* format);

}  // namespace media
