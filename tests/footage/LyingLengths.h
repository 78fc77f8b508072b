// Byte-level lies about how long a track is, in the headers of files other programs made. Test-
// only; any thread, each call independent.
#pragma once

#include <string>

namespace velora::footage {

// In place, on an AVI file: its sound stream's header declares `seconds` of sound.
void declareAviSoundSeconds(const std::string& path, double seconds);
// In place, on a Matroska file: its segment declares `seconds`.
void declareMatroskaSeconds(const std::string& path, double seconds);

}  // namespace velora::footage
