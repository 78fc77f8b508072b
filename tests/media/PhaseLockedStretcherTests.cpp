// The stretcher at one ratio, fed generated sound directly: the length it gives, the pitch it
// keeps, where a click lands and how clean around it, the stereo image, and that how the input
// is cut into blocks changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/export/PhaseLockedStretcher.h"
#include "support/ClipReader.h"

namespace {

using media::AudioFormat;
using media::PlanarBuffer;
constexpr double kPi = std::numbers::pi;

// Runs the whole input through in blocks of `block` samples.
PlanarBuffer stretch(const AudioFormat& format, const PlanarBuffer& input, double speed,
                     size_t block = 4096) {
    // The length is read from channel 0, so the input needs at least one channel, and every
    // channel has to be as long as that one.
    const size_t frames = input[0].size();
    // Speed divides the length: 132300 frames at 0.75 ask for 176400. The stretcher takes the
    // inverse of the speed as its ratio, and this rounded count beside it.
    const auto wanted = static_cast<int64_t>(std::llround(static_cast<double>(frames) / speed));
    media::PhaseLockedStretcher stretcher(format, 1.0 / speed, wanted);
    PlanarBuffer output(input.size());
    // `block` must not be zero, or `from` would never advance. Input without frames skips the
    // loop, so the stretcher is never told that the sound has ended.
    for (size_t from = 0; from < frames; from += block) {
        const size_t count = std::min(block, frames - from);
        PlanarBuffer part(input.size());
        for (size_t c = 0; c < input.size(); ++c) {
            part[c].assign(input[c].begin() + static_cast<std::ptrdiff_t>(from),
                           input[c].begin() + static_cast<std::ptrdiff_t>(from + count));
        }
        // Only the last block carries the end flag: 144000 frames in blocks of 4096 make 35 full
        // ones and a final one of 640.
        stretcher.process(part, count, from + count >= frames, output);
    }
    return output;
}

// Sine tones at half of full scale, `left` in the first channel and `right` in the second; mono
// sound ignores `right`.
PlanarBuffer tones(const AudioFormat& format, double seconds, double left, double right) {
    PlanarBuffer sound =
        media::makePlanarBuffer(format, static_cast<size_t>(seconds * format.sampleRate));
    for (size_t i = 0; i < sound[0].size(); ++i) {
        const double t = static_cast<double>(i) / format.sampleRate;
        sound[0][i] = static_cast<float>(0.5 * std::sin(2 * kPi * left * t));
        if (sound.size() > 1) {
            sound[1][i] = static_cast<float>(0.5 * std::sin(2 * kPi * right * t));
        }
    }
    return sound;
}

// A 4 ms burst of 2 kHz centred at `at` seconds in silence, in every channel.
PlanarBuffer click(const AudioFormat& format, double seconds, double at) {
    PlanarBuffer sound =
        media::makePlanarBuffer(format, static_cast<size_t>(seconds * format.sampleRate));
    // 2 ms on each side of the centre: 96 samples at 48000 Hz, 88 at 44100 and 44 at 22050.
    const int half = format.sampleRate / 500;
    for (int i = -half; i <= half; ++i) {
        const double offset = static_cast<double>(i) / format.sampleRate;
        // A raised cosine, 1 at the centre and 0 at 2 ms either side, so the burst has no hard
        // edges of its own.
        const double shape = 0.5 * (1 + std::cos(kPi * offset / 0.002));
        // `at` must lie at least 2 ms inside the sound: nothing checks the index, and a negative
        // one would wrap to a huge number.
        const auto index = static_cast<size_t>(std::lround(at * format.sampleRate) + i);
        for (auto& channel : sound) {
            channel[index] = static_cast<float>(0.8 * shape * std::cos(2 * kPi * 2000 * offset));
        }
    }
    return sound;
}

// The level in dB of full scale of 5 ms from `seconds` on.
double levelAt(const std::vector<float>& samples, int rate, double seconds) {
    const auto length = static_cast<size_t>(rate / 200);
    const auto from = static_cast<long>(seconds * rate);
    // The sign is tested first because a negative start would turn huge as a size_t. A window
    // reaching outside the sound counts as silence, so callers may scan past either end.
    if (from < 0 || static_cast<size_t>(from) + length > samples.size()) {
        return -200.0;
    }
    const std::vector<float> part(samples.begin() + from,
                                  samples.begin() + from + static_cast<long>(length));
    // The small term keeps the logarithm finite: pure silence gives -200 dB, the same value as a
    // window out of range.
    return 20.0 * std::log10(velora::fixtures::rmsLevel(part) + 1e-10);
}

struct Case {
    double speed;
    AudioFormat format;
};

class PhaseLockedStretcherTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PhaseLockedStretcherTest, GivesTheLengthAskedAndKeepsEachChannelsPitch) {
    const Case& c = GetParam();
    const PlanarBuffer input = tones(c.format, 3.0, 440.0, 880.0);
    const PlanarBuffer output = stretch(c.format, input, c.speed);
    ASSERT_EQ(output.size(), input.size());
    const auto wanted =
        static_cast<size_t>(std::llround(static_cast<double>(input[0].size()) / c.speed));
    for (const auto& channel : output) {
        EXPECT_EQ(channel.size(), wanted);
    }
    // The middle is measured, away from both ends. The shortest output here, 72000 samples at
    // double speed, still has room for 24000 to 40384.
    const size_t from = wanted / 3;
    for (size_t ch = 0; ch < output.size(); ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<float> middle(output[ch].begin() + static_cast<long>(from),
                                        output[ch].begin() + static_cast<long>(from + 16384));
        const double expected = ch == 0 ? 440.0 : 880.0;
        EXPECT_NEAR(velora::fixtures::dominantFrequencyHz(middle, c.format.sampleRate), expected,
                    expected * 0.01);
        // Steady: a held tone keeps its level (within 1 dB) all through the middle.
        for (double t = 0.4; t < 0.6 * static_cast<double>(wanted) / c.format.sampleRate;
             t += 0.05) {
            // A sine with peak 0.5 has a level of about -9 dB. The 5 ms window holds 2.2 periods
            // of 440 Hz, not a whole number, so the reading shifts slightly with phase, within the
            // tolerance.
            EXPECT_NEAR(levelAt(output[ch], c.format.sampleRate, t),
                        20 * std::log10(0.5 / std::sqrt(2.0)), 1.0)
                << "at " << t << " s";
        }
    }
}

TEST_P(PhaseLockedStretcherTest, AClickLandsOnTimeOnceWithLittleBeforeOrAfterIt) {
    const Case& c = GetParam();
    const PlanarBuffer output = stretch(c.format, click(c.format, 2.0, 0.7), c.speed);
    const int rate = c.format.sampleRate;
    const double expected = 0.7 / c.speed;
    double loudest = -200;
    double at = 0;
    // At double speed the click is due at 0.35 s, so 0.15 to 0.55 s is searched in
    // half-millisecond steps. `at` becomes the start of the loudest window, not its centre, a few
    // milliseconds that the 20 ms tolerance takes in.
    for (double t = expected - 0.2; t < expected + 0.2; t += 0.0005) {
        if (double level = levelAt(output[0], rate, t); level > loudest) {
            loudest = level;
            at = t;
        }
    }
    EXPECT_NEAR(at, expected, 0.02);
    // The click as generated measures about -10 dB in a window that covers it, which leaves 5 dB
    // for what stretching smears.
    EXPECT_GT(loudest, -15.0);
    double before = -200;
    // The 20 ms gap keeps the click itself out of the scan; an echo ahead of it or a second copy
    // would raise this level.
    for (double t = at - 0.3; t < at - 0.02; t += 0.001) {
        before = std::max(before, levelAt(output[0], rate, t));
    }
    double after = -200;
    for (double t = at + 0.02; t < at + 0.3; t += 0.001) {
        after = std::max(after, levelAt(output[0], rate, t));
    }
    EXPECT_GE(loudest - before, 10.0);
    EXPECT_GE(loudest - after, 10.0);
}

TEST_P(PhaseLockedStretcherTest, BlocksOfAnySizeGiveTheSameSound) {
    const Case& c = GetParam();
    PlanarBuffer input = tones(c.format, 1.5, 330.0, 495.0);
    const PlanarBuffer clicked = click(c.format, 1.5, 0.6);
    for (size_t ch = 0; ch < input.size(); ++ch) {
        for (size_t i = 0; i < input[ch].size(); ++i) {
            // Tone and click together, so that both steady sound and a sudden onset cross the
            // block borders.
            input[ch][i] = 0.5f * input[ch][i] + clicked[ch][i];
        }
    }
    const PlanarBuffer whole = stretch(c.format, input, c.speed, input[0].size());
    for (size_t block : {1u, 333u, 1024u}) {
        SCOPED_TRACE(block);
        // Exact equality of floats: even a rounding difference that depends on where the blocks
        // are cut fails here.
        EXPECT_EQ(stretch(c.format, input, c.speed, block), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndFormats, PhaseLockedStretcherTest,
                         ::testing::Values(Case{0.25, {48000, 2}}, Case{0.5, {48000, 2}},
                                           Case{2.0, {48000, 2}}, Case{0.75, {44100, 1}},
                                           Case{1.5, {44100, 2}}, Case{0.5, {22050, 2}}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // Test names allow no decimal point, so the speed is given in
                             // hundredths, as in Speed25At48000Hz2Channels. The cast truncates,
                             // and two cases that end up with one name would clash.
                             return "Speed" +
                                    std::to_string(static_cast<int>(param.param.speed * 100)) +
                                    "At" + std::to_string(param.param.format.sampleRate) + "Hz" +
                                    std::to_string(param.param.format.channels) + "Channels";
                         });

TEST(PhaseLockedStretcher, OneSoundInBothChannelsStaysOneAndSilenceStaysSilent) {
    const AudioFormat format{48000, 2};
    PlanarBuffer input = tones(format, 2.0, 523.25, 523.25);
    const PlanarBuffer output = stretch(format, input, 0.5);
    // Compared bit for bit: any difference in how the two channels are treated would pull a
    // centred sound apart.
    EXPECT_EQ(output[0], output[1]);
    const PlanarBuffer quiet = stretch(format, media::makePlanarBuffer(format, 48000), 0.25);
    for (const auto& channel : quiet) {
        // Every sample must be exactly zero, so not even faint noise may appear in the 192000
        // samples made from 48000.
        EXPECT_EQ(std::count(channel.begin(), channel.end(), 0.0f),
                  static_cast<long>(channel.size()));
    }
}
