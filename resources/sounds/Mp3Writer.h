#pragma once
// Encodes a stereo mix as an MP3 file (libmp3lame through libavcodec, 192 kbit/s, with the
// LAME header that lets decoders drop the encoder's delay and padding). Single-threaded.
#include <string>

#include "Synth.h"

namespace velora::sounds {

// Writes `path` (replacing it) with `title` as its tag. Throws std::runtime_error on failure; a
// partly written file is removed.
void writeMp3(const std::string& path, const Stereo& sound, const std::string& title);

}  // namespace velora::sounds
