// The picture reversal: which picture shows at which time, which track, what size and
// orientation, and how many decoded pictures it holds at once.
#include <filesystem>

#include "media/Asset.h"
#include "operations/AVUtilities.h"
#include "tests/reverse/ReverseTesting.h"

namespace velora::testing {
namespace {

struct PictureCase {
    const char* name;
    ClipSpec spec;
    size_t budgetBytes;  // 0: the default budget
    bool spills;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<double> unevenTimes() {
    // Gaps of one, two and three 30ths of a second in turn, from 0.4 s.
    std::vector<double> times{0.4};
    // The first gap uses i = 1, so the gaps run two, three, one: 0.4, 0.4667, 0.5667, 0.6 s and so
    // on, 30 times in all.
    for (int i = 1; i < 30; ++i) {
        times.push_back(times.back() + (1 + i % 3) / 30.0);
    }
    return times;
}

// Fields not set here keep the ClipSpec defaults: 160 by 120, one picture track, no rotation and
// no sound. The contract test's size and track checks rely on them.
ClipSpec spec(std::vector<double> times, int keyFrameInterval, int bFrames,
              const char* container = "mov") {
    ClipSpec clip;
    clip.frameTimes = std::move(times);
    clip.keyFrameInterval = keyFrameInterval;
    clip.bFrames = bFrames;
    clip.container = container;
    return clip;
}

// In an open group of pictures, B-frames shown just before a key frame may refer to pictures on
// both sides of it, so an interval cannot always be decoded from its own key frame alone.
ClipSpec openGop(ClipSpec clip) {
    clip.openGop = true;
    return clip;
}

const PictureCase kPictureCases[] = {
    {"even_rate_b_frames", spec(evenFrameTimes(36, 30), 12, 2), 0, false},
    {"uneven_from_offset_mp4", spec(unevenTimes(), 8, 2, "mp4"), 0, false},
    {"open_gop", openGop(spec(evenFrameTimes(30, 25), 10, 3)), 0, false},
    {"key_frames_only", spec(evenFrameTimes(10, 30), 1, 0), 0, false},
    // A key-frame interval of 48 pictures against a budget of a few: most wait on disk.
    {"interval_over_budget", spec(evenFrameTimes(60, 30), 48, 2), 160 * 1024, true},
};

// ReverseTest already brings the GoogleTest fixture base, so only the parameter interface is
// added.
class PictureContractTest : public ReverseTest,
                            public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureContractTest, PicturesMirroredAgainstTheSourceTimes) {
    const PictureCase& c = GetParam();
    std::string clip = makeClip("clip.mov", c.spec);
    std::string output = root_ + "/reversed.mov";
    ReverseSettings settings;
    // Zero leaves the default from ReverseSettings in place; it is not passed on as a budget of
    // nothing.
    if (c.budgetBytes > 0) {
        settings.frameMemoryBudgetBytes = c.budgetBytes;
    }
    ReversedPicture result;
    // The callback fills a local that is read straight after the call, so the test counts on it
    // having run by then. Had it not, the asset check below would stop the test.
    AVUtilities::reverse(
        media::Asset::open(clip), output, [&](const ReversedPicture& r) { result = r; }, settings);
    ASSERT_FALSE(result.error) << result.error->localizedDescription;
    ASSERT_TRUE(result.asset);

    std::vector<ShownFrame> source = readFrames(clip, 0);
    std::vector<ShownFrame> reversed = readFrames(output, 0);
    size_t n = c.spec.frameTimes.size();
    // Both counts must match before the loop, which indexes the two lists by the same k.
    ASSERT_EQ(source.size(), n);
    ASSERT_EQ(reversed.size(), n);
    for (size_t k = 0; k < n; ++k) {
        // Checks the clip itself first, so a picture the encoder or the mark reader got wrong is
        // not blamed on the reversal.
        ASSERT_EQ(source[k].mark.index, static_cast<int>(k));
        // Times stay where they were and only the pictures change places. In the uneven case,
        // output frame 0 still shows at 0.4 s but carries index 29, the last of 30.
        EXPECT_NEAR(reversed[k].seconds, c.spec.frameTimes[k], 1e-6) << "frame " << k;
        EXPECT_EQ(reversed[k].mark.index, static_cast<int>(n - 1 - k)) << "frame " << k;
    }

    // A QuickTime movie with one H.264 picture track and nothing else.
    EXPECT_EQ(fileBrand(output), "qt  ");
    ASSERT_EQ(result.asset->tracks().size(), 1u);
    EXPECT_EQ(result.asset->tracks()[0].codecName, "h264");
    EXPECT_EQ(result.asset->tracks()[0].naturalSize, (media::Size{160, 120}));

    // One key-frame interval at a time: never more pictures than the longest interval.
    EXPECT_EQ(result.statistics.frames, static_cast<int64_t>(n));
    // With key frames only the interval is 1, so a single picture may be held at a time.
    EXPECT_LE(result.statistics.peakFramesHeld, c.spec.keyFrameInterval);
    EXPECT_LE(result.statistics.peakBytesHeld,
              static_cast<int64_t>(c.budgetBytes ? c.budgetBytes : kDefaultFrameMemoryBudgetBytes));
    // Holds both ways: the small budget must send pictures to disk, and the default budget must
    // not.
    EXPECT_EQ(result.statistics.spilledFrames > 0, c.spills);
    EXPECT_EQ(result.statistics.repeatedFrames, 0);
}

// GoogleTest builds the test name from this text, so each case name must be unique and free of
// spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Clips, PictureContractTest, ::testing::ValuesIn(kPictureCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ReverseTest, ReversesTheLastPictureTrackAndKeepsItsOrientation) {
    ClipSpec clip = spec(evenFrameTimes(20, 30), 10, 2);
    clip.pictureTracks = 2;
    clip.rotationDegrees = 90;
    clip.width = 160;
    clip.height = 96;
    std::string path = makeClip("two-tracks.mov", clip);
    std::shared_ptr<const media::Asset> source = media::Asset::open(path);
    ASSERT_TRUE(source);
    media::AssetTrack last = source->tracksWithMediaType(media::MediaType::video).back();
    // Makes sure the clip really carries a rotation; otherwise the transform comparison below
    // could pass with two unrotated tracks.
    ASSERT_EQ(last.preferredTransform.rotationDegrees(), 90);

    std::string output = root_ + "/reversed.mov";
    ReversedPicture result;
    AVUtilities::reverse(source, output, [&](const ReversedPicture& r) { result = r; });
    ASSERT_FALSE(result.error) << result.error->localizedDescription;

    std::vector<media::AssetTrack> pictures =
        result.asset->tracksWithMediaType(media::MediaType::video);
    ASSERT_EQ(pictures.size(), 1u);
    // The stored size stays 160 by 96, not 96 by 160: the quarter turn lives in the transform, not
    // in the pixels.
    EXPECT_EQ(pictures[0].naturalSize, (media::Size{160, 96}));
    EXPECT_EQ(pictures[0].preferredTransform, last.preferredTransform);
    std::vector<ShownFrame> frames = readFrames(output, pictures[0].streamIndex);
    ASSERT_EQ(frames.size(), 20u);
    for (size_t k = 0; k < frames.size(); ++k) {
        // Tracks draw their number from 0, so 1 proves the pictures came from the second of the
        // two.
        EXPECT_EQ(frames[k].mark.track, 1) << "frame " << k;
        EXPECT_EQ(frames[k].mark.index, static_cast<int>(19 - k)) << "frame " << k;
    }
}

TEST_F(ReverseTest, CancelledReversalLeavesNoMovie) {
    std::string path = makeClip("clip.mov", spec(evenFrameTimes(24, 30), 12, 2));
    std::string output = root_ + "/reversed.mov";
    // Set before the reversal starts, so the outcome does not depend on timing.
    std::atomic<bool> cancelled{true};
    ReverseControl control;
    control.cancelled = &cancelled;
    ReversedPicture result;
    AVUtilities::reverse(
        media::Asset::open(path), output, [&](const ReversedPicture& r) { result = r; }, {},
        control);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, media::MediaErrorCode::cancelled);
    EXPECT_FALSE(result.asset);
    // The walk covers the whole test folder, including the temporary and data folders inside it,
    // so a spill file or half-written movie there fails the test too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().filename(), "clip.mov") << "left behind";
        }
    }
}

}  // namespace
}  // namespace velora::testing
