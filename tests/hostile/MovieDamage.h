// Byte-level damage and repackaging of test movies: truncation, MP4 boxes whose index lies, a
// huge declared frame size, tracks without samples. Test-only; any thread, each call independent.
#pragma once

#include <cstdint>
#include <string>

namespace velora::hostile {

// Copies `from` to `to` keeping the first `fraction` of its bytes.
void truncateCopy(const std::string& from, const std::string& to, double fraction);

// Which tracks keep their samples when a movie is rewritten; the others are declared but empty.
enum class KeptSamples { all, none, pictureOnly };

// Rewrites `from` into the MP4 `to` with the index (moov) first, so that damage to the end of the
// file hits the samples, not the index.
void remuxMp4(const std::string& from, const std::string& to, KeptSamples kept);

// In place, on an MP4 file: every duration of the movie, track and media headers times `factor`.
void scaleDeclaredDurations(const std::string& path, uint32_t factor);
// In place: every other sample size of the first track's sample size table set to `bytes`.
void overstateSampleSizes(const std::string& path, uint32_t bytes);
// In place: the first track's header and visual sample entry declare a width x height picture.
void declareFrameSize(const std::string& path, uint16_t width, uint16_t height);

}  // namespace velora::hostile
