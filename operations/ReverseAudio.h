#pragma once
// The sound of a file played backwards: every channel reversed sample by sample, at the same
// rate and channel count, encoded as AAC into the reversed-sound working file. The samples go
// through a spill file block by block, so memory stays the same whatever the sound's length.
// Call from any thread; it works on the calling thread.
#include <optional>
#include <string>

#include "media/MediaError.h"
#include "operations/ReverseSettings.h"

namespace velora {

// Reverses the first sound track of `sourceURL` into workingfiles::reversedSound() and gives
// that path; nothing on failure, with the reason in `error` (and in the log). The file appears
// only when complete. `statistics`, when given, receives the samples per channel reversed.
std::optional<std::string> reverseAudio(const std::string& sourceURL,
                                        media::MediaError* error = nullptr,
                                        const ReverseSettings& settings = {},
                                        const ReverseControl& control = {},
                                        ReverseStatistics* statistics = nullptr);

}  // namespace velora
