#pragma once
// A packet filter (StreamDecoder::skipPackets) for a reader that uses nothing before the picture
// shown at a seek's time: the H.264 pictures (length-prefixed, as MP4 and Matroska store them)
// that no other picture refers to and that a later picture follows by that time are read but not
// decoded, so the way to the seek's picture costs less. One thread, the decoder's.
#include <functional>

#include "media/StreamDecoder.h"

namespace media {

// The filter for a seek of `decoder` to `time`; empty for a stream of another kind.
std::function<bool(const AVPacket&)> unshownPicturesBefore(const StreamDecoder& decoder, Time time);

}  // namespace media
