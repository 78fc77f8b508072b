#pragma once
// Whether a picture stream's packets carry their decode times as presentation times, as
// OpenCV's writer makes them: the stream declares reordered pictures (B-pictures), yet every
// packet shows at its decode time. Only decoding tells such pictures' order, so the packets
// cannot be copied as they are. Any thread; opens the file on its own.
#include <string>

namespace media {

bool packetsCarryDecodeTimes(const std::string& path, int streamIndex);

}  // namespace media
