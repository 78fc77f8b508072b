#pragma once
// Whether a picture stream's packets can be copied into a result as they are, without decoding:
// a copy keeps whatever is wrong with them. Refused are packets that carry their decode times as
// presentation times (OpenCV's writer: the stream declares B-pictures, yet every packet shows at
// its decode time, so only decoding tells their order), packets without times or whose times
// repeat (a damaged index), and a stream whose first picture does not decode (damaged parameter
// sets). Reads the packets' times and decodes one picture. Any thread; opens the file
// on its own.
#include <optional>
#include <string>

namespace media {

// Why the packets of stream `streamIndex` of the file at `path` cannot be copied, or nothing.
std::optional<std::string> uncopiablePictures(const std::string& path, int streamIndex);

}  // namespace media
