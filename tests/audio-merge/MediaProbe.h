#pragma once
// What the tests measure in a merged movie: its sound (the first channel, placed on the
// timeline by the decoded frames' times) and its pictures (time and mean brightness of each).
#include <filesystem>
#include <vector>

namespace tracksew_test {

struct DecodedSound {
    int sampleRate = 0;
    std::vector<float> samples;  // samples[i] plays at i / sampleRate seconds

    double durationSeconds() const { return static_cast<double>(samples.size()) / sampleRate; }
    // The amplitude of the sine at `frequencyHz` within [fromSeconds, toSeconds) (Hann-windowed
    // Goertzel): about the tone's amplitude when it plays there, near zero when it does not.
    double amplitudeOf(double frequencyHz, double fromSeconds, double toSeconds) const;
};

struct DecodedPicture {
    double seconds;
    double meanLuma;
};

DecodedSound decodeSound(const std::filesystem::path& path);
std::vector<DecodedPicture> decodePictures(const std::filesystem::path& path);

}  // namespace tracksew_test
