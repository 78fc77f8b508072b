#pragma once
// Helpers shared by the music tests: music files made of tones, the level of one tone in a stretch
// of sound, and the order of a movie file's top-level boxes.
#include <string>
#include <utility>
#include <vector>

namespace velora::musictest {

struct Tone {
    double frequencyHz;
    double seconds;
};

// A mono AAC sound file (M4A) playing `tones` one after the other, each a sine of amplitude 0.5.
// Files for the pieces are made beside `path`.
void makeMusic(const std::string& path, const std::vector<Tone>& tones);

// Amplitude of the `frequencyHz` component of samples[begin, end) (Hann-windowed, so a sine of
// amplitude A gives about A).
double toneLevel(const std::vector<float>& samples, size_t begin, size_t end, int sampleRate,
                 double frequencyHz);

// The four-letter types of the file's top-level boxes, in file order ("ftyp", "moov", "mdat", …).
std::vector<std::string> topLevelBoxes(const std::string& path);

}  // namespace velora::musictest
