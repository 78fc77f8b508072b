// Joining sound stretched in overlapping chunks: the slide that brings a chunk into phase with
// the one before it, and the crossfade between them, on tones whose every sample is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "media/export/RetimedCopySplice.h"

using media::PlanarBuffer;
using media::SpliceShape;
using media::StretchedChunk;

namespace {

constexpr int kRate = 48000;

// A stereo tone (the right channel at half the level) standing for output samples
// [start, start + length), delayed by `delay` samples.
StretchedChunk tone(double hz, int64_t start, int64_t length, int64_t delay) {
    StretchedChunk chunk{start, 0,
                         PlanarBuffer(2, std::vector<float>(static_cast<size_t>(length)))};
    for (int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(start + i - delay) / kRate;
        const double value = std::sin(2 * std::numbers::pi * hz * t);
        chunk.samples[0][static_cast<size_t>(i)] = static_cast<float>(value);
        chunk.samples[1][static_cast<size_t>(i)] = static_cast<float>(0.5 * value);
    }
    return chunk;
}

}  // namespace

TEST(RetimedCopySplice, SlidesAChunkBackIntoPhaseWithTheOneBefore) {
    const SpliceShape shape = SpliceShape::forRate(kRate);
    struct Case {
        double hz;
        int64_t delay;     // how far the second chunk lags the first
        int64_t expected;  // the slide that undoes it
    };
    const Case cases[] = {
        {440, 0, 0},
        {440, 37, -37},
        {440, -51, 51},
        {1000, 12, -12},
        {120, 200, -200},
        // A lag of a whole period and a bit: the nearest match is the bit.
        {1000, 48 + 5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, lag " + std::to_string(c.delay));
        const StretchedChunk before = tone(c.hz, 0, 20000, 0);
        const StretchedChunk after = tone(c.hz, 8000, 20000, c.delay);
        EXPECT_EQ(media::bestShift(before, after, 12000, shape), c.expected);
    }
    // Silence over the crossfade: nothing to match, no slide.
    StretchedChunk quiet{0, 0, PlanarBuffer(2, std::vector<float>(20000))};
    EXPECT_EQ(media::bestShift(quiet, tone(440, 8000, 20000, 77), 12000, shape), 0);
}

TEST(RetimedCopySplice, JoinsPlacedChunksWithoutALevelDipOrAJump) {
    const SpliceShape shape = SpliceShape::forRate(kRate);
    // Three chunks of one tone, the later two out of phase by different lags until slid.
    StretchedChunk first = tone(440, 0, 30000, 0);
    StretchedChunk second = tone(440, 18000, 30000, 41);
    StretchedChunk third = tone(440, 38000, 30000, -29);
    second.shift = media::bestShift(first, second, 20000, shape);
    third.shift = media::bestShift(second, third, 40000, shape);
    const StretchedChunk* chunks[] = {&first, &second, &third};
    const int64_t boundaries[] = {0, 20000, 40000, 60000};
    PlanarBuffer joined;
    media::renderSpliced(chunks, boundaries, 1000, 59000, shape, joined);
    ASSERT_EQ(joined.size(), 2u);
    ASSERT_EQ(joined[0].size(), 58000u);
    // Slid into phase, the joined tone is the first chunk's tone throughout, to float precision.
    const StretchedChunk reference = tone(440, 1000, 58000, 0);
    for (size_t c = 0; c < 2; ++c) {
        double worst = 0;
        for (size_t i = 0; i < joined[c].size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<double>(joined[c][i]) -
                                             static_cast<double>(reference.samples[c][i])));
        }
        EXPECT_LT(worst, 1e-5) << "channel " << c;
    }

    // Unslid, the second boundary's crossfade mixes two phases of the tone: the level dips there,
    // which is what the slide is for.
    third.shift = 0;
    media::renderSpliced(chunks, boundaries, 1000, 59000, shape, joined);
    double deepest = 1.0;
    for (size_t from = 40000 - 1000 - 480; from < 40000 - 1000 + 480; from += 48) {
        double sum = 0;
        for (size_t i = from; i < from + 109; ++i) {  // one period of 440 Hz
            sum += static_cast<double>(joined[0][i]) * static_cast<double>(joined[0][i]);
        }
        deepest = std::min(deepest, std::sqrt(2 * sum / 109));
    }
    EXPECT_LT(deepest, 0.9);
}
