/*
 * Makes a sound of two steady tones, reads a file's sound back, and finds where it is disturbed.
 * twoTones is the formula writeTwoTones samples into a raw file; ffmpegSound decodes a file to
 * mono floats. findGapsAndClicks needs only such floats, since it relies on the limits of these
 * tones, while firstDifference compares them with an expected sound.
 */
#include "SoundTiming.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "FootageClips.h"

namespace velora::footage {
namespace {

// The levels add up to 0.4, so 16-bit samples never clip. The click limit in findGapsAndClicks
// follows these values; its fixed 0.05 limit for quiet does not.
constexpr double kLowHz = 277;
constexpr double kHighHz = 440;
constexpr double kLowLevel = 0.1;
constexpr double kHighLevel = 0.3;

double rms(const std::vector<float>& sound, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) {
        const double sample = static_cast<double>(sound[i]);
        sum += sample * sample;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

float twoTones(double seconds) {
    return static_cast<float>(kHighLevel * std::sin(2 * M_PI * kHighHz * seconds) +
                              kLowLevel * std::sin(2 * M_PI * kLowHz * seconds));
}

void writeTwoTones(const std::string& path, double seconds, int sampleRate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto count = static_cast<int64_t>(std::llround(seconds * sampleRate));
    // Time comes from the index, not a running sum, so rounding does not pile up. The samples are
    // headerless, mono and in the machine's byte order.
    for (int64_t i = 0; i < count; ++i) {
        const auto sample = static_cast<int16_t>(std::lround(
            32767.0 * static_cast<double>(twoTones(static_cast<double>(i) / sampleRate))));
        out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<float> ffmpegSound(const std::string& path, int sampleRate) {
    const std::string raw = path + ".f32";
    runCommand("ffmpeg -nostdin -v error -y -i '" + path + "' -map 0:a:0 -ac 1 -ar " +
               std::to_string(sampleRate) + " -f f32le '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rounds down to whole floats: 4098 bytes give 1024.
    std::vector<float> sound(bytes.size() / sizeof(float));
    std::copy(bytes.data(), bytes.data() + sound.size() * sizeof(float),
              reinterpret_cast<char*>(sound.data()));
    std::filesystem::remove(raw);
    return sound;
}

std::vector<SoundFault> findGapsAndClicks(const std::vector<float>& sound, int sampleRate,
                                          int frameSamples) {
    // The tones' steepest step between two samples, with room for a lossy coder's noise.
    const double steepest = 2 * M_PI * (kHighHz * kHighLevel + kLowHz * kLowLevel) / sampleRate;
    // At 48000 samples a second the steepest step is about 0.021, so a jump above about 0.063 is a
    // click. The first one ends the search, before gaps are looked for.
    for (size_t i = 1; i < sound.size(); ++i) {
        if (std::abs(static_cast<double>(sound[i]) - static_cast<double>(sound[i - 1])) >
            3 * steepest) {
            return {{static_cast<double>(i) / sampleRate, "a click"}};
        }
    }
    // The tones never fall below 0.2 together for long: a quiet 2 ms is a gap.
    const size_t window = static_cast<size_t>(sampleRate / 500);
    size_t quietSince = 0;
    bool quiet = false;
    for (size_t at = 0; at + window <= sound.size(); at += window) {
        if (rms(sound, at, window) >= 0.05) {
            quiet = false;
            continue;
        }
        if (!quiet) {
            quiet = true;
            quietSince = at;
        }
        // Quiet of up to frameSamples passes: with 1024 and windows of 96, ten windows (960) are
        // let through and the eleventh (1056) makes a gap, dated from the first quiet window.
        if (at + window - quietSince > static_cast<size_t>(frameSamples)) {
            return {{static_cast<double>(quietSince) / sampleRate, "a gap"}};
        }
    }
    return {};
}

double firstDifference(const std::vector<float>& sound, const std::vector<float>& expected,
                       int sampleRate) {
    const size_t window = static_cast<size_t>(sampleRate / 100);
    // Only the shared length is compared, so a sound cut short still gives -1 when the rest
    // matches.
    const size_t common = std::min(sound.size(), expected.size());
    for (size_t at = 0; at + window <= common; at += window) {
        // Both become sums of squares over the window, so the test below amounts to an RMS error
        // above 0.3 of the expected RMS plus 0.01: about 0.077 for the two tones. The 0.01 leaves
        // room for noise where silence is expected.
        double error = 0;
        double level = 0;
        for (size_t i = at; i < at + window; ++i) {
            const double want = static_cast<double>(expected[i]);
            const double got = static_cast<double>(sound[i]);
            error += (got - want) * (got - want);
            level += want * want;
        }
        // A lossy coder's error stays far below this; a sample out of place by a millisecond
        // does not.
        if (std::sqrt(error) > 0.3 * std::sqrt(level) + 0.01 * std::sqrt(double(window))) {
            return static_cast<double>(at) / sampleRate;
        }
    }
    return -1;
}

}  // namespace velora::footage
