#pragma once
// Small media made at test time for the merge tests: sine tones of known frequency and level,
// and movies whose frame k has the flat brightness lumaOfFrame(k).
#include <filesystem>
#include <optional>

namespace tracksew_test {

constexpr int kSampleRate = 44100;
constexpr int kFramesPerSecond = 25;
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;

// The brightness (8-bit luma) of frame `index` of a fixture movie.
constexpr int lumaOfFrame(int index) {
    return 16 + 4 * index;
}

struct Tone {
    double frequencyHz;
    double amplitude;  // of full scale
};

// A mono 16-bit WAV file holding `tone` for `seconds`.
void writeToneFile(const std::filesystem::path& path, Tone tone, double seconds);

// An H.264 movie of `seconds` of numbered frames, with `tone` as its AAC sound when given.
void writeMovie(const std::filesystem::path& path, double seconds, std::optional<Tone> tone);

}  // namespace tracksew_test
