#pragma once
// Where a file's own timeline starts. Transport and program streams (camera .mts, broadcast
// recordings, DVD .vob) count from an arbitrary clock: their first picture may be 1.4 s or hours
// in. Velora's times for such a file count from its earliest track's start, so a clip starts at
// zero; for every other container the file's times stand. Every reader of a file's packets and
// frames goes through this, so that they all agree. Any thread.
#include "media/FfmpegHandles.h"
#include "media/Time.h"

namespace media {

// The file time that is Velora's zero for `format` (opened, its streams found).
Time timelineOrigin(const AVFormatContext* format);

}  // namespace media
