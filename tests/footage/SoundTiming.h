// Sound that shows where it is: two tones whose cycles both close at the end of each second (so a
// whole number of seconds loops without a seam of its own, and no shift of under a second looks
// like none), ffmpeg's own decode of a file to hold Velora to, and finders of the faults a timing
// error leaves in a result: gaps, clicks and samples out of place. Test-only; any thread.
#pragma once

#include <string>
#include <vector>

namespace velora::footage {

// The two tones' sample at `seconds`, peak 0.4.
float twoTones(double seconds);
// `seconds` of the two tones as raw 16-bit mono samples at `sampleRate`.
void writeTwoTones(const std::string& path, double seconds, int sampleRate);

// The first sound track of `path` as ffmpeg decodes it, mixed to mono at `sampleRate`.
std::vector<float> ffmpegSound(const std::string& path, int sampleRate);

// A run of near-silence or a jump no tone makes, where the two tones play throughout.
struct SoundFault {
    double seconds;
    std::string what;
};
// The first such fault in `sound` (at `sampleRate`) that lasts more than `frameSamples`
// samples for a silence, or any jump; nothing when there is none.
std::vector<SoundFault> findGapsAndClicks(const std::vector<float>& sound, int sampleRate,
                                          int frameSamples);

// Where `sound` first differs from `expected` (sample for sample, from the start, over 10 ms
// windows): its time in seconds, or a negative number when they agree to their common end.
double firstDifference(const std::vector<float>& sound, const std::vector<float>& expected,
                       int sampleRate);

}  // namespace velora::footage
