// The folded timeline map: each retiming moves the timeline as its tool would, they compose by
// the chain rule, and reversed pieces read their source backwards, their pictures (decoded one
// key-frame interval at a time) in the right order whatever the memory budget.
#include <gtest/gtest.h>

#include <cmath>

#include "editing/ReversedPictures.h"
#include "editing/TimelineMap.h"
#include "media/Asset.h"
#include "operations/curves/SpeedCurve.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

using namespace velora;
using namespace velora::editing;
using media::Time;

namespace {

// Every time in these tests is built on the one warp time scale, so comparisons are not blurred by
// mixing scales.
Time seconds(double value) {
    return Time::fromSeconds(value, media::kWarpTimeScale);
}

// A map over the picture of a 4 s clip.
TimelineMap fourSeconds() {
    // Static, and declared before the asset, so the folder is created first and destroyed after
    // the asset that was opened from a file in it.
    static fixtures::ScratchDir scratch;
    // The clip is encoded and opened once, on the first call; later calls share the asset but
    // still get a new map, so one case's retimings can't leak into the next.
    static std::shared_ptr<const media::Asset> asset = [] {
        fixtures::ClipSpec spec;
        spec.durationSeconds = 4.0;
        spec.withAudio = false;
        fixtures::makeClip(scratch.file("clip.mp4"), spec);
        return media::Asset::open(scratch.file("clip.mp4"));
    }();
    const media::AssetTrack picture = asset->tracksWithMediaType(media::MediaType::video).front();
    return TimelineMap::playing(asset, picture, {seconds(0), seconds(4)});
}

// A timeline instant with no source becomes NaN. NaN is within no tolerance, so EXPECT_NEAR fails
// on it rather than reading a missing optional.
double sourceAt(const TimelineMap& map, double timeline) {
    const std::optional<Time> source = map.sourceTimeAt(seconds(timeline));
    return source ? source->seconds() : std::nan("");
}

}  // namespace

TEST(TimelineMapTest, RetimingsComposeAsTheirToolsWouldOneAfterAnother) {
    struct Case {
        const char* name;
        // A plain function pointer, so the case lambdas can't capture anything; all they act on is
        // the map passed in.
        void (*edit)(TimelineMap&);
        double duration;
        std::vector<std::pair<double, double>> timelineToSource;
    };
    // Each pair is a timeline second and the source second expected there. Reversed cases start at
    // 4, the end of the clip, and count down.
    const Case cases[] = {
        {"half speed", [](TimelineMap& m) { m.speed(0.5); }, 8.0, {{0, 0}, {2, 1}, {7, 3.5}}},
        {"trim", [](TimelineMap& m) { m.trim(seconds(1), seconds(3)); }, 2.0, {{0, 1}, {1.5, 2.5}}},
        {"reverse", [](TimelineMap& m) { m.reverse(); }, 4.0, {{0, 4}, {1, 3}, {3.5, 0.5}}},
        {"half speed then reverse",
         [](TimelineMap& m) {
             // Timeline 2 is 6 s into the 8 s slowed timeline once reversed, and half speed puts
             // that at source 3.
             m.speed(0.5);
             m.reverse();
         },
         8.0,
         {{0, 4}, {2, 3}, {6, 1}}},
        {"reverse then trim then double speed",
         [](TimelineMap& m) {
             m.reverse();
             // The trim counts in reversed time, so it keeps source 3 down to 0. Timeline 1.25 is
             // then 2.5 s into the trim, 3.5 s into the reversal, and so source 0.5.
             m.trim(seconds(1), seconds(4));
             m.speed(2.0);
         },
         1.5,
         {{0, 3}, {0.5, 2}, {1.25, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineMap map = fourSeconds();
        c.edit(map);
        EXPECT_NEAR(map.duration().seconds(), c.duration, 1e-6);
        for (const auto& [timeline, source] : c.timelineToSource) {
            EXPECT_NEAR(sourceAt(map, timeline), source, 1e-6) << "at " << timeline;
        }
    }
}

// A curve after a speed after a reverse is one warp whose rate is the product of theirs.
TEST(TimelineMapTest, ACurveOverOtherRetimingsFollowsTheChainRule) {
    // The curve spans 8 s because that is how long the 4 s clip lasts after the half speed below;
    // its own half speed then doubles this to 16 s.
    std::shared_ptr<const curves::SpeedCurve> curve =
        curves::SpeedCurve::make({{0, 0.5}, {8, 0.5}}, 8.0);  // half speed, as a curve
    ASSERT_TRUE(curve);
    TimelineMap map = fourSeconds();
    map.reverse();
    map.speed(0.5);
    map.curve(curve);
    EXPECT_NEAR(map.duration().seconds(), 16.0, 1e-3);
    for (double t : {0.0, 4.0, 10.0, 15.0}) {
        // Source time falls by 0.5 × 0.5 = 0.25 s for each timeline second, so t = 10 reads 1.5.
        EXPECT_NEAR(sourceAt(map, t), 4.0 - t / 4.0, 1e-3) << "at " << t;
    }
    const media::CompositionSegment& piece = map.pieces().front();
    ASSERT_TRUE(piece.warp);
    // Direction is held in this flag, not in the sign of the rate: the warp's speed checked below
    // is a positive 0.25.
    EXPECT_TRUE(piece.reversed);
    // Source seconds per output second: 0.5 × 0.5 along the whole timeline.
    EXPECT_NEAR(piece.warp.map->speedAt(piece.warp.sourceOrigin + 1.0), 0.25, 1e-3);
}

TEST(ReversedPicturesTest, PicturesComeLastFirstWithinAnyMemoryBudget) {
    fixtures::ScratchDir scratch;
    fixtures::ScopedEnvironment environment;
    environment.set("TMPDIR", scratch.file(""));
    fixtures::ClipSpec spec;
    spec.durationSeconds = 2.0;
    // With key pictures at 0 and 40, the trimmed range of 15 to 44 straddles two intervals, so the
    // order must also hold where playback steps from one to the one before it.
    spec.keyframeInterval = 40;  // intervals longer than the smallest budget
    spec.withAudio = false;
    const std::string path = scratch.file("clip.mp4");
    fixtures::makeClip(path, spec);
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path);
    ASSERT_TRUE(asset);
    const media::AssetTrack picture = asset->tracksWithMediaType(media::MediaType::video).front();
    TimelineMap map = TimelineMap::playing(asset, picture, {seconds(0), asset->duration()});
    map.trim(seconds(0.5), seconds(1.5));  // pictures 15 … 44
    map.reverse();
    // A reference into the map's own pieces, so the map must stay alive and unedited while the
    // cases below play it.
    const media::CompositionSegment& segment = map.pieces().front();

    // A preview's box: the pictures held and handed on at its size.
    struct Case {
        size_t budget;
        media::Size box;
        int width;
    };
    // Both budgets are run with and without a box, so neither the order nor the delivered width
    // may depend on how much can be held at once.
    for (const Case& c : {Case{1, {}, 160}, Case{size_t{256} << 20, {}, 160}, Case{1, {80, 80}, 80},
                          Case{size_t{256} << 20, {80, 80}, 80}}) {
        const size_t budget = c.budget;
        SCOPED_TRACE("budget " + std::to_string(budget) + ", box " + std::to_string(c.box.width));
        std::vector<int> indices;
        std::vector<double> times;
        std::atomic<bool> cancelled{false};
        media::MediaError error;
        const bool played =
            ReversedPictures(budget, c.box)
                .play(
                    segment,
                    [&](media::FramePtr frame, Time time) {
                        EXPECT_EQ(frame->width, c.width);
                        // The number is read from the picture itself, so the order is judged by
                        // content and not by the times reported with it.
                        indices.push_back(fixtures::readFrameIndex(
                            frame->data[0], frame->linesize[0], frame->width, frame->height));
                        times.push_back(time.seconds());
                        return true;
                    },
                    cancelled, &error);
        ASSERT_TRUE(played) << error.localizedDescription;
        // Stops the test before the loop indexes the vectors; both grow together in the callback,
        // so one size check covers the two.
        ASSERT_EQ(indices.size(), 30u);
        for (size_t i = 0; i < indices.size(); ++i) {
            // Runs from 44 at i = 0 down to 15 at i = 29, while the times still rise from zero in
            // steps of 1/30 s.
            EXPECT_EQ(indices[i], 44 - static_cast<int>(i));
            EXPECT_NEAR(times[i], static_cast<double>(i) / 30.0, 1e-3);
        }
    }
}
