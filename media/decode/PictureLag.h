#pragma once
// How much later than its packets' clock a picture track shows. A container that stores no
// presentation times (AVI) leaves a reordering decoder's pictures the time of the packet that
// brings each out, which comes as many pictures later as the decoder holds back: AVI with
// B-frames shows its first picture a frame late, and its last one a frame after the end its
// header declares. The track's range moves by as much, so that every picture falls within it.
// One thread, on a file opened for probing; reads the first packets.
#include "media/FfmpegHandles.h"
#include "media/Time.h"

namespace media {

// The lag of stream `streamIndex`; zero when its packets carry presentation times or its decoder
// holds nothing back.
Time pictureLag(AVFormatContext* format, int streamIndex);

}  // namespace media
