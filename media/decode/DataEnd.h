#pragma once
// Where a file's tracks really end. Headers can declare anything (a damaged AVI whose sound track
// declares four days over one second of data); the index and the packets at the file's end tell
// what is there. Read only when a track declares far more than the index holds, when the lengths
// are estimates (transport and program streams, whose estimate misses the pictures reordered past
// the last timestamps), when a picture track's declared end leaves its last picture no time to
// show, or for a sound file, whose last packet may end in its encoder's padding
// (an MP3's LAME header says how much; the decoder drops it), so an honest movie costs nothing but
// a look at its index. One thread, on a file opened for probing.
#include <optional>
#include <vector>

#include "media/FfmpegHandles.h"
#include "media/Time.h"

namespace media {

// Whether a track declaring `declaredEnd` claims far more than `dataEnd` holds: more than twice
// as much and two seconds besides.
bool declaresFarBeyond(Time declaredEnd, Time dataEnd);

// For each stream of `format` (declaring `declaredEnds`, in stream order, in file times): the end
// of what its packets hold, or nothing when the declared end stands (nothing suspicious, or
// nothing to tell by). Reads packets and moves the read position when it must look: use before
// any decoding.
std::vector<std::optional<Time>> readDataEnds(AVFormatContext* format,
                                              const std::vector<Time>& declaredEnds);

}  // namespace media
