/*
 * Measures three windows in each channel and compares them with what chirpFrequency and
 * chirpAmplitude give for the source time that each window should show. The direction enters just
 * through that time, so both directions share one set of expectations.
 */
#include "tests/reverse/SoundChecks.h"

#include <cmath>

#include "tests/reverse/ClipGenerator.h"

namespace velora::testing {

void expectChirp(const std::vector<std::vector<float>>& sound, int sampleRate,
                 Direction direction) {
    ASSERT_FALSE(sound.empty());
    double totalSeconds = static_cast<double>(sound[0].size()) / sampleRate;
    constexpr size_t kWindow = 4096;
    for (size_t c = 0; c < sound.size(); ++c) {
        for (double fraction : {0.15, 0.5, 0.85}) {
            auto centre = static_cast<size_t>(fraction * static_cast<double>(sound[c].size()));
            // The sound has to be at least about 13,660 samples long, or the windows at 0.15 and
            // 0.85 reach outside it; with 96000 samples the first window starts at 12352.
            size_t first = centre - kWindow / 2;
            int crossings = 0;
            double energy = 0;
            for (size_t i = first; i < first + kWindow; ++i) {
                crossings += (sound[c][i] < 0) != (sound[c][i + 1] < 0);
                energy += static_cast<double>(sound[c][i]) * static_cast<double>(sound[c][i]);
            }
            double windowSeconds = static_cast<double>(kWindow) / sampleRate;
            double seconds = fraction * totalSeconds;
            double sourceSeconds =
                direction == Direction::forwards ? seconds : totalSeconds - seconds;
            // A sine crosses zero twice per cycle: 100 crossings in 4096 samples at 48000 Hz (85.3
            // ms) mean about 586 Hz.
            double frequency = crossings / (2 * windowSeconds);
            double expected = chirpFrequency(static_cast<int>(c), sourceSeconds, totalSeconds);
            EXPECT_NEAR(frequency, expected, 0.06 * expected)
                << "channel " << c << " at " << seconds << " s";
            double rms = std::sqrt(energy / kWindow);
            double expectedRms = chirpAmplitude(sourceSeconds, totalSeconds) / std::sqrt(2.0);
            EXPECT_NEAR(rms, expectedRms, 0.1 * expectedRms)
                << "channel " << c << " at " << seconds << " s";
        }
    }
}

}  // namespace velora::testing
