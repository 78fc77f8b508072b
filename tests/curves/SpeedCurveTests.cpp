// The speed curve's map on a table of curves: monotone, its own exact inverse, equal to a plain
// numeric integral of 1 / speed, never overshooting its points; the clear refusals; the rational
// times; and a composition track played along a curve.
#include <gtest/gtest.h>

#include <cmath>

#include "ClipMaker.h"
#include "ClipReader.h"
#include "media/Composition.h"
#include "operations/curves/CurvePresets.h"
#include "operations/curves/CurveText.h"
#include "operations/curves/SpeedCurve.h"

namespace velora::curves {
namespace {

// Points are fractions of the clip, so one table serves a clip of any length.
struct CurveCase {
    std::string name;
    std::vector<CurvePoint> fractions;
};

// Adds every preset to the hand-made shapes, so a new preset is covered without touching the
// tests. "steps" is the hardest shape: on a 3.7 s clip its first points are 0.037 s apart and the
// speed changes sixteenfold between them.
std::vector<CurveCase> curveTable() {
    std::vector<CurveCase> table = {
        {"constant-1", {{0, 1}}},
        {"constant-quarter", {{0, 0.25}, {1, 0.25}}},
        {"constant-4", {{0, 4}}},
        {"ramp-up", {{0, 0.25}, {1, 4}}},
        {"ramp-down", {{0, 4}, {1, 0.25}}},
        {"steps", {{0, 0.25}, {0.01, 4}, {0.02, 0.25}, {0.5, 4}, {1, 4}}},
    };
    for (const CurvePreset& preset : curvePresets()) {
        table.push_back({preset.name, preset.fractions});
    }
    return table;
}

// Composite Simpson's rule on 1 / speed: slow, plain, and independent of the curve's own cells.
double referenceIntegral(const SpeedCurve& curve, double to) {
    // Simpson's rule needs an even number of steps. The weights run 1, 4, 2, ... 4, 1 and add up
    // to 3 * steps, so at a constant speed of 1 the result is exactly `to`.
    const int steps = 20000;
    const double h = to / steps;
    double sum = 1 / curve.speedAt(0) + 1 / curve.speedAt(to);
    for (int i = 1; i < steps; ++i) {
        sum += (i % 2 ? 4 : 2) / curve.speedAt(h * i);
    }
    return sum * h / 3;
}

TEST(SpeedCurveMap, IsMonotoneExactlyInvertedAndMatchesTheIntegral) {
    const double clipSeconds = 3.7;
    for (const CurveCase& c : curveTable()) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto curve = SpeedCurve::fromFractions(c.fractions, clipSeconds, &error);
        ASSERT_TRUE(curve) << error;
        // Below zero, so that the map of 0, which is 0, passes the strict comparison.
        double previous = -1;
        // With 997 parts the samples miss round fractions such as 0.5 (498.5 parts), so they test
        // the inside of the curve's pieces and not just its points.
        for (int i = 0; i <= 997; ++i) {
            double s = clipSeconds * i / 997.0;
            double t = curve->targetSecondsFor(s);
            EXPECT_GT(t, previous);
            previous = t;
            // The bound is near the rounding error of a double, so an inverse found by a coarse
            // search or a lookup table would not pass.
            EXPECT_NEAR(curve->sourceSecondsFor(t), s, 1e-12);
            double speed = curve->speedAt(s);
            EXPECT_GE(speed, kMinimumCurveSpeed - 1e-12);
            EXPECT_LE(speed, kMaximumCurveSpeed + 1e-12);
        }
        for (double fraction : {0.13, 0.5, 0.71, 1.0}) {
            double s = clipSeconds * fraction;
            // Looser than the inverse check, because the reference is itself a numeric
            // approximation.
            EXPECT_NEAR(curve->targetSecondsFor(s), referenceIntegral(*curve, s), 1e-7);
        }
        // Between two points the speed stays between their speeds.
        const auto& points = curve->points();
        // Written as k + 1 < size() so that a curve with a single point has no pair to check and
        // the index stays in range.
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            double low = std::min(points[k].speed, points[k + 1].speed);
            double high = std::max(points[k].speed, points[k + 1].speed);
            for (int i = 0; i <= 50; ++i) {
                double s = points[k].sourceSeconds +
                           (points[k + 1].sourceSeconds - points[k].sourceSeconds) * i / 50.0;
                EXPECT_GE(curve->speedAt(s), low - 1e-12);
                EXPECT_LE(curve->speedAt(s), high + 1e-12);
            }
            // At a point the curve must give the point's own speed; the smoothing may shape only
            // what lies between.
            EXPECT_DOUBLE_EQ(curve->speedAt(points[k].sourceSeconds), points[k].speed);
        }
    }
}

TEST(SpeedCurveMap, LinearRampHasTheClosedFormIntegral) {
    // Two points make a straight ramp v(s) = a + b s, whose integral of 1 / v is ln(v / a) / b.
    auto curve = SpeedCurve::make({{0, 0.5}, {2, 3.5}}, 2);
    ASSERT_TRUE(curve);
    // Here a = 0.5 and b = 1.5, so s = 1 gives ln(2 / 0.5) / 1.5, about 0.924 s, and the whole
    // ramp ln(7) / 1.5, about 1.297 s.
    for (double s : {0.0, 0.3, 1.0, 1.9, 2.0}) {
        double expected = std::log((0.5 + 1.5 * s) / 0.5) / 1.5;
        EXPECT_NEAR(curve->targetSecondsFor(s), expected, 1e-12) << s;
    }
}

TEST(SpeedCurveMap, RationalTimesOfAConstantCurveAreExact) {
    auto curve = SpeedCurve::make({{0, 0.5}}, 10);
    ASSERT_TRUE(curve);
    // At 0.5x every time doubles: 1001/30000 s becomes 2002/30000 s and 10 s becomes 20 s. The
    // comparison is exact, so a detour that rounds a fraction to a nearby one fails.
    const int32_t scale = media::kWarpTimeScale;
    EXPECT_EQ(curve->targetTimeFor({1001, 30000}, scale), (media::Time{2002, 30000}));
    EXPECT_EQ(curve->sourceTimeFor({2002, 30000}, scale), (media::Time{1001, 30000}));
    EXPECT_EQ(curve->outputDuration(scale), (media::Time{20, 1}));
}

TEST(SpeedCurveMap, RefusesBadCurvesWithTheReason) {
    struct Bad {
        std::vector<CurvePoint> points;
        std::string words;
    };
    // All rows are checked against a 2 s clip. The last has 65 points at the same time, so the
    // count must be tested before the times, or the message would be the one about two points at
    // one time.
    std::vector<Bad> table = {
        {{}, "at least one point"},
        {{{0, 5}}, "speeds go from 0.25x to 4x"},
        {{{0, 0.1}}, "speeds go from 0.25x to 4x"},
        {{{0, std::nan("")}}, "not a number"},
        {{{-1, 1}, {2, 1}}, "before the clip's start"},
        {{{0, 1}, {1.5, 1}, {1, 1}, {2, 1}}, "time order"},
        {{{0, 1}, {1, 1}, {1, 2}, {2, 1}}, "both at 1 s"},
        {{{0.5, 1}, {2, 1}}, "first point must be at 0 s"},
        {{{0, 1}, {1.5, 1}}, "ends at 1.5 s but the clip lasts 2 s"},
        {std::vector<CurvePoint>(65, {0, 1}), "at most 64 points"},
    };
    for (const Bad& bad : table) {
        std::string error;
        EXPECT_FALSE(SpeedCurve::make(bad.points, 2, &error));
        // Matches only a part of the message, so its wording may change around these words but not
        // in them.
        EXPECT_NE(error.find(bad.words), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(SpeedCurve::fromFractions({{0, 1}, {1.2, 1}}, 2, &error));
    EXPECT_NE(error.find("fractions go from 0 to 1"), std::string::npos) << error;
    // A clip without length is refused even though the point itself is valid.
    EXPECT_FALSE(SpeedCurve::make({{0, 1}}, 0, &error));
    // A curve a little short of the clip holds its last speed to the end.
    auto nearlyLongEnough = SpeedCurve::make({{0, 1}, {1.95, 0.5}}, 2, &error);
    // 1.95 s is accepted for a 2 s clip, while 1.5 s is refused in the table above, so the allowed
    // gap lies between 0.05 s and 0.5 s.
    ASSERT_TRUE(nearlyLongEnough) << error;
    EXPECT_DOUBLE_EQ(nearlyLongEnough->speedAt(2), 0.5);
}

TEST(CurveText, ReadsPointsAndNamesTheBadEntry) {
    // A space after the comma and a plus sign before the number are both accepted.
    auto points = parseCurvePoints("0:1, 1.5:0.25,3:+4");
    ASSERT_TRUE(points);
    EXPECT_EQ(*points, (std::vector<CurvePoint>{{0, 1}, {1.5, 0.25}, {3, 4}}));
    // Among the bad ones: a missing colon or speed, a letter for a time, ';' as separator, a
    // doubled comma, and 1e999, which is too large for a double.
    for (const char* bad : {"", "1", "1:", "0:1,x:2", "0:1;1:2", "0:1,,1:2", "0:1e999"}) {
        std::string error;
        EXPECT_FALSE(parseCurvePoints(bad, &error)) << bad;
        EXPECT_NE(error.find("is not a curve point"), std::string::npos) << error;
    }
}

TEST(CurvePresets, AtLeastSixNamedShapesThatAreValidCurves) {
    EXPECT_GE(curvePresets().size(), 6u);
    for (const CurvePreset& preset : curvePresets()) {
        std::string error;
        EXPECT_TRUE(SpeedCurve::fromFractions(preset.fractions, 2.5, &error)) << error;
        // Presets can be found by title as well as by name, so no title may lead to another
        // preset.
        EXPECT_EQ(findCurvePreset(preset.title)->name, preset.name);
        EXPECT_FALSE(sketchOf(preset, 12).empty());
    }
    // Case does not matter, and an underscore counts as a hyphen.
    EXPECT_EQ(findCurvePreset("Flash_In")->name, "flash-in");
    EXPECT_FALSE(findCurvePreset("sideways"));
}

TEST(CompositionWarp, PlacesSourceTimesAlongTheCurveAndSplitsKeepThem) {
    fixtures::ScratchDir scratch;
    fixtures::ClipSpec spec;
    spec.durationSeconds = 1.0;
    spec.withAudio = false;
    const std::string path = scratch.file("clip.mp4");
    fixtures::makeClip(path, spec);
    auto asset = media::Asset::open(path);
    ASSERT_TRUE(asset);
    const media::AssetTrack picture = asset->tracksWithMediaType(media::MediaType::video).front();
    const media::TimeRange range{media::kCMTimeZero, asset->duration()};
    auto curve =
        SpeedCurve::fromFractions(findCurvePreset("pulse")->fractions, asset->duration().seconds());
    ASSERT_TRUE(curve);

    media::Composition composition;
    media::CompositionTrack* track = composition.addMutableTrack(media::MediaType::video, 0);
    ASSERT_TRUE(track->insertTimeRange(range, asset, picture, media::kCMTimeZero));
    // The range must already hold the inserted clip, since the warp changes how existing segments
    // are placed.
    ASSERT_TRUE(track->warpTimeRange(range, curve));
    EXPECT_EQ(composition.duration(), curve->outputDuration(media::kWarpTimeScale));
    // Once warped, a range cannot be warped or scaled again.
    EXPECT_FALSE(track->warpTimeRange(range, curve));

    track->splitAt(media::Time::fromSeconds(0.77, 600));
    // Must be an ASSERT, because the loop reads segments()[1].
    ASSERT_EQ(track->segments().size(), 2u);
    // A source time exactly at the second segment's start belongs to the second one, as the
    // comparison is strict.
    for (int frame = 0; frame < 30; ++frame) {
        media::Time source{frame, 30};
        const media::CompositionSegment& segment =
            track->segments()[source < track->segments()[1].source.start ? 0 : 1];
        media::Time target = segment.targetTimeFor(source);
        // Compared with the whole curve: after the split the second segment must carry on along
        // it, not start the curve anew at its own beginning.
        EXPECT_NEAR(target.seconds(), curve->targetSecondsFor(source.seconds()), 1e-8);
        EXPECT_NEAR(segment.sourceTimeFor(target).seconds(), source.seconds(), 1e-8);
    }
}

}  // namespace
}  // namespace velora::curves
