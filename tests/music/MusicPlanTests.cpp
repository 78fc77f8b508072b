// The music plan on its own: the worked cases, quantisation to the music's time scale, and the
// lengths it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "operations/MusicPlan.h"

using namespace velora;
using media::Time;
using media::TimeRange;

namespace {

// Whole seconds in time scale 600.
Time s(double seconds) {
    return Time::fromSeconds(seconds, 600);
}

struct PlanCase {
    const char* name;
    double picture;
    double music;
    std::vector<MusicInsertion> expected;
};

}  // namespace

TEST(MusicPlanTest, WorkedCases) {
    const PlanCase cases[] = {
        {"music shorter: two copies and a half",
         25,
         10,
         {{{s(0), s(10)}, s(0)}, {{s(0), s(10)}, s(10)}, {{s(0), s(5)}, s(20)}}},
        {"exact multiple: no partial copy",
         20,
         10,
         {{{s(0), s(10)}, s(0)}, {{s(0), s(10)}, s(10)}}},
        {"music longer: cut at the picture's end", 8, 30, {{{s(0), s(8)}, s(0)}}},
        {"equal lengths take the cutting branch", 10, 10, {{{s(0), s(10)}, s(0)}}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MusicInsertion> plan = planMusic({c.picture, s(c.music), s(c.picture)});
        ASSERT_EQ(plan.size(), c.expected.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(plan[i].source, c.expected[i].source);
            EXPECT_EQ(plan[i].destination, c.expected[i].destination);
        }
    }
}

TEST(MusicPlanTest, PositionsAndTheRemainderAreInTheMusicsOwnTimeScale) {
    // a = 2/7 s (a scale of 7 ticks per second), v = 1.05 s: trunc(v / a) = 3 whole copies and a
    // remainder of 0.19286 s, which is 1.35 ticks of 1/7 s and so becomes one tick.
    const Time music{2, 7};
    const std::vector<MusicInsertion> plan = planMusic({1.05, music, Time{630, 600}});
    ASSERT_EQ(plan.size(), 4u);
    for (int64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[static_cast<size_t>(i)].source, (TimeRange{media::kCMTimeZero, music}));
        EXPECT_EQ(plan[static_cast<size_t>(i)].destination, (Time{2 * i, 7}));
        EXPECT_EQ(plan[static_cast<size_t>(i)].destination.timeScale, 7);
    }
    EXPECT_EQ(plan[3].source.start, media::kCMTimeZero);
    EXPECT_EQ(plan[3].source.duration, (Time{1, 7}));
    EXPECT_EQ(plan[3].source.duration.timeScale, 7);
    EXPECT_EQ(plan[3].destination, (Time{6, 7}));
    EXPECT_EQ(plan[3].destination.timeScale, 7);
}

TEST(MusicPlanTest, ARemainderThatRoundsToNothingIsLeftOut) {
    // v a hair over two copies: r is far below one tick of the music's scale.
    const std::vector<MusicInsertion> plan = planMusic({2.0000001, Time{1000, 1000}, Time{2, 1}});
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[1].destination, (Time{1000, 1000}));
}

TEST(MusicPlanTest, MusicOrPictureWithoutLengthGivesNoPlan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Refused {
        const char* name;
        MusicPlanInput input;
    };
    const Refused cases[] = {
        {"music of zero length", {10, Time{0, 600}, s(10)}},
        {"music of undefined length", {10, Time{}, s(10)}},
        {"music of negative length", {10, Time{-600, 600}, s(10)}},
        {"picture of zero length", {0, s(10), Time{0, 600}}},
        {"picture length not a number", {nan, s(10), s(10)}},
        {"picture length infinite", {infinity, s(10), s(10)}},
        {"picture track undefined", {10, s(10), Time{}}},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(planMusic(c.input).empty());
    }
}
