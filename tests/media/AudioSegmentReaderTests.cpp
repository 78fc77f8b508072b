// The export's sound reader on a segment whose range starts before the sound does: silence first,
// then the sound, exactly as long as the range, however far ahead the sound starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "media/Asset.h"
#include "media/Composition.h"
#include "media/export/AudioSegmentReader.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace {

constexpr int kRate = 44100;

struct LateSoundCase {
    const char* name;
    double rangeStartSeconds;  // where the segment's range starts, before the sound at 0.5 s
    double silentSeconds;      // how much silence the reader gives before the sound
};

void PrintTo(const LateSoundCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class AudioSegmentReaderTest : public ::testing::TestWithParam<LateSoundCase> {
  protected:
    velora::fixtures::ScratchDir scratch;
};

float peak(const std::vector<float>& samples, size_t from, size_t to) {
    float largest = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) {
        largest = std::max(largest, std::fabs(samples[i]));
    }
    return largest;
}

double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        const double sample = static_cast<double>(samples[i]);
        sum += sample * sample;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace

TEST_P(AudioSegmentReaderTest, GivesSilenceUntilTheSoundStarts) {
    const LateSoundCase& c = GetParam();
    velora::fixtures::ClipSpec spec;
    spec.durationSeconds = 1.5;
    spec.audioStartSeconds = 0.5;
    std::string path = scratch.file("late.mp4");
    velora::fixtures::makeClip(path, spec);
    auto asset = media::Asset::open(path);
    ASSERT_TRUE(asset);
    media::AssetTrack sound = asset->tracksWithMediaType(media::MediaType::audio).front();

    media::CompositionSegment segment;
    segment.asset = asset;
    segment.sourceTrack = sound;
    // From rangeStartSeconds to a quarter second into the sound.
    media::Time start = media::Time::fromSeconds(c.rangeStartSeconds, kRate);
    media::Time end = media::Time::fromSeconds(0.75, kRate);
    segment.source = media::makeRangeFromStartToEnd(start, end);
    segment.target = {media::kCMTimeZero, segment.source.duration};
    media::AudioSegmentReader reader(segment, {kRate, 2});
    const size_t total = static_cast<size_t>(reader.totalFrames());
    EXPECT_EQ(total, static_cast<size_t>(std::llround((0.75 - c.rangeStartSeconds) * kRate)));

    // Skip the silence block by block, then keep the last second or less.
    const size_t silent = static_cast<size_t>(std::llround(c.silentSeconds * kRate));
    const size_t kept = std::min<size_t>(total, kRate);
    size_t delivered = 0;
    while (delivered < total - kept) {
        media::PlanarBuffer block = media::makePlanarBuffer({kRate, 2}, 0);
        size_t read = reader.read(block, std::min<size_t>(1 << 20, total - kept - delivered));
        ASSERT_GT(read, 0u);
        ASSERT_EQ(peak(block[0], 0, read), 0.0f) << "at sample " << delivered;
        delivered += read;
    }
    media::PlanarBuffer tail = media::makePlanarBuffer({kRate, 2}, 0);
    ASSERT_EQ(reader.read(tail, kept), kept);
    EXPECT_TRUE(reader.finished());
    const size_t soundAt = silent - delivered;  // in `tail`
    const size_t margin = kRate / 20;           // the encoder's smear around the sound's start
    EXPECT_LT(rms(tail[0], 0, soundAt - margin), 0.01);
    EXPECT_NEAR(rms(tail[0], soundAt + margin, kept), 0.5 / std::sqrt(2.0), 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSegmentReaderTest,
    ::testing::Values(LateSoundCase{"quarterSecond", 0.25, 0.25},
                      // Three hours of silence first: counted, never held in memory at once.
                      LateSoundCase{"threeHours", 0.5 - 3 * 3600.0, 3 * 3600.0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
