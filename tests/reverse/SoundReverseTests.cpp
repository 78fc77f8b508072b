// The sound reversal and the sound files under it: samples read as they are in the file, and
// written backwards sample by sample in every channel, over more than one block.
#include <cmath>
#include <numbers>

#include "media/Asset.h"
#include "operations/ReverseAudio.h"
#include "operations/WorkingFiles.h"
#include "tests/reverse/ReverseTesting.h"
#include "tests/reverse/SoundChecks.h"

namespace velora::testing {
namespace {

constexpr double kSeconds = 2.0;  // 96000 samples: more than one block of the reversal
constexpr int kRate = 48000;

// PCM brings no codec loss into the source, so samples read back can be compared one by one.
ClipSpec pcmClip(int channels) {
    ClipSpec clip;
    clip.frameTimes = evenFrameTimes(3, 30);
    clip.sound = SoundKind::pcm;
    clip.channels = channels;
    clip.soundSeconds = kSeconds;
    return clip;
}

TEST_F(ReverseTest, SoundFileReaderGivesTheSamplesOfTheFile) {
    std::string clip = makeClip("clip.mov", pcmClip(2));
    int rate = 0;
    std::vector<std::vector<float>> sound = readSound(clip, &rate);
    ASSERT_EQ(rate, kRate);
    ASSERT_EQ(sound.size(), 2u);
    ASSERT_EQ(sound[0].size(), static_cast<size_t>(kSeconds * kRate));
    for (size_t c = 0; c < 2; ++c) {
        // A stride of 997 samples checks 97 places per channel, spread over the whole length.
        for (size_t i = 0; i < sound[c].size(); i += 997) {
            double t = static_cast<double>(i) / kRate;
            // The pitch changes linearly from start, so the phase is the integral of start + slope
            // * t, which is start * t + slope * t * t / 2. Multiplying the momentary frequency by
            // t instead would count the slope term twice.
            double start = chirpFrequency(static_cast<int>(c), 0, kSeconds);
            double slope =
                (chirpFrequency(static_cast<int>(c), kSeconds, kSeconds) - start) / kSeconds;
            double expected = chirpAmplitude(t, kSeconds) *
                              std::sin(2 * std::numbers::pi * (start * t + slope * t * t / 2));
            // One and a half steps of 16-bit sound leave room for rounding.
            EXPECT_NEAR(sound[c][i], expected, 1.5 / 32767) << "channel " << c << " sample " << i;
        }
    }
}

// The parameter is the number of channels.
class SoundReverseTest : public ReverseTest, public ::testing::WithParamInterface<int> {};

TEST_P(SoundReverseTest, EveryChannelSampleBySample) {
    int channels = GetParam();
    std::string clip = makeClip("clip.mov", pcmClip(channels));
    std::vector<std::vector<float>> source = readSound(clip);
    media::MediaError error;
    ReverseStatistics statistics;
    std::optional<std::string> output = reverseAudio(clip, &error, {}, {}, &statistics);
    ASSERT_TRUE(output) << error.localizedDescription;
    EXPECT_EQ(*output, workingfiles::reversedSound());

    std::shared_ptr<const media::Asset> asset = media::Asset::open(*output);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->tracks().size(), 1u);
    EXPECT_EQ(asset->tracks()[0].codecName, "aac");
    int rate = 0;
    std::vector<std::vector<float>> reversed = readSound(*output, &rate);
    EXPECT_EQ(rate, kRate);
    ASSERT_EQ(reversed.size(), static_cast<size_t>(channels));
    size_t n = source[0].size();
    // The length has to match to the sample: encoder padding left at the start would shift the
    // sound and break the index n - 1 - i used below.
    ASSERT_EQ(reversed[0].size(), n);
    EXPECT_EQ(statistics.soundFrames, static_cast<int64_t>(n));
    // Output sample i is source sample n - 1 - i, up to what AAC changes.
    for (size_t c = 0; c < reversed.size(); ++c) {
        double difference = 0;
        double signal = 0;
        for (size_t i = 0; i < n; ++i) {
            double d =
                static_cast<double>(reversed[c][i]) - static_cast<double>(source[c][n - 1 - i]);
            difference += d * d;
            signal += static_cast<double>(source[c][i]) * static_cast<double>(source[c][i]);
        }
        // The root of the energy ratio is a relative error, so 0.05 allows an error energy of 0.25
        // % of the signal. Unrelated sound of the same loudness would give about 1.4.
        EXPECT_LT(std::sqrt(difference / signal), 0.05) << "channel " << c;
    }
    // The comparison above reads both sides with readSound; this one holds the result against the
    // generator's formulas instead.
    expectChirp(reversed, rate, Direction::backwards);
}

INSTANTIATE_TEST_SUITE_P(Channels, SoundReverseTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace velora::testing
