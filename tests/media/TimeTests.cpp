/*
 * Checks rational time, a tick count over a scale, from plain arithmetic to the edges of 64 bits.
 * Most tests run a table of inputs against results worked out by hand. Comparison goes by value
 * across scales, so 1/2 equals 2/4 and an expected sum may be written in any scale; where the tick
 * count itself matters, value is read directly. A result that can't be represented is expected to
 * be invalid, not clamped or wrapped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/Time.h"

using media::Time;

TEST(Time, ArithmeticAcrossScalesIsExact) {
    struct Case {
        Time a, b, sum, difference;
    };
    // The third row needs a common scale: 1/30 is 1000/30000, so the sum is 2001/30000 and the
    // difference a single tick, which rounding through seconds could blur.
    const Case cases[] = {
        {{1, 2}, {1, 3}, {5, 6}, {1, 6}},
        {{600, 600}, {30, 30}, {1200, 600}, {0, 600}},
        {{1001, 30000}, {1, 30}, {2001, 30000}, {1, 30000}},
        {{-1, 4}, {1, 4}, {0, 4}, {-2, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a + c.b, c.sum) << c.a.description() << " + " << c.b.description();
        EXPECT_EQ(c.a - c.b, c.difference) << c.a.description() << " - " << c.b.description();
    }
}

TEST(Time, FromSecondsRoundsToTheNearestTick) {
    struct Case {
        double seconds;
        int32_t scale;
        int64_t value;
    };
    // Halves go away from zero: 0.0005 s at scale 1000 is half a tick and gives 1, its negative
    // gives -1. 2.9999 s is 2999.9 ticks and gives 3000, where truncation would give 2999.
    const Case cases[] = {{1.5, 600, 900},      {0.0005, 1000, 1},    {-0.0005, 1000, -1},
                          {0.0004, 1000, 0},    {2.9999, 1000, 3000}, {1.0 / 3.0, 90000, 30000},
                          {12.345, 1000, 12345}};
    for (const Case& c : cases) {
        Time t = Time::fromSeconds(c.seconds, c.scale);
        EXPECT_EQ(t.value, c.value) << c.seconds;
        EXPECT_EQ(t.timeScale, c.scale);
    }
    EXPECT_FALSE(Time::fromSeconds(std::nan(""), 600).isValid());
    EXPECT_FALSE(Time::fromSeconds(1.0, 0).isValid());
}

TEST(Time, ScalingByTheInverseOfASpeedFactor) {
    // The speed render stretches a duration D to D × (1 / factor) in D's own scale.
    struct Case {
        Time duration;
        double factor;
        Time expected;
    };
    // Most rows come out whole, but 600 / 1.75 is 342.86 and rounds to 343. Rounding also absorbs
    // the error of an inverse that a double can't hold exactly, such as 1 / 0.75.
    const Case cases[] = {
        {{600, 600}, 0.25, {2400, 600}},     {{600, 600}, 0.5, {1200, 600}},
        {{600, 600}, 0.75, {800, 600}},      {{600, 600}, 1.0, {600, 600}},
        {{600, 600}, 1.25, {480, 600}},      {{600, 600}, 1.5, {400, 600}},
        {{600, 600}, 1.75, {343, 600}},      {{600, 600}, 2.0, {300, 600}},
        {{1001, 30000}, 0.5, {2002, 30000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media::multiplyByFloat64(c.duration, 1.0 / c.factor), c.expected) << c.factor;
    }
}

TEST(Time, ConversionComparisonAndRatios) {
    EXPECT_EQ(Time(1, 3).convertScale(1000).value, 333);
    EXPECT_EQ(Time(2, 3).convertScale(1000).value, 667);
    EXPECT_EQ(Time(1, 2), Time(2, 4));
    // 1/3 lies between 333/1000 and 334/1000, so comparing after rounding to thousandths would
    // call it equal to the lower one.
    EXPECT_LT(Time(1, 3), Time(334, 1000));
    EXPECT_GT(Time(1, 3), Time(333, 1000));
    EXPECT_LT(Time(), media::kCMTimeZero);  // invalid orders first
    // Exact where the scale allows: 1/30 × 4/3 = 2/45.
    EXPECT_EQ(media::multiplyByRatio(Time(1, 30), 4, 3), Time(2, 45));
    EXPECT_EQ(media::multiplyByRatio(Time(7, 90000), 1, 1), Time(7, 90000));
    media::TimeRange range{Time(1, 1), Time(2, 1)};
    EXPECT_EQ(range.end(), Time(3, 1));
    EXPECT_TRUE(range.contains(Time(1, 1)));
    EXPECT_FALSE(range.contains(Time(3, 1)));
    // The second argument is a duration: 1 to 3 s meets 2 to 7 s in 2 to 3 s, which is start 2,
    // duration 1.
    EXPECT_EQ(range.intersection({Time(2, 1), Time(5, 1)}),
              (media::TimeRange{Time(2, 1), Time(1, 1)}));
}

// A damaged file can give any 64-bit timestamp; arithmetic on it never wraps around.
TEST(Time, ResultsBeyondSixtyFourBitsAreInvalid) {
    // One tick below the limit, so adding a second (90000 ticks) overflows while adding a single
    // tick still fits.
    const Time huge(INT64_MAX - 1, 90000);
    const Time results[] = {
        huge + Time(1, 1),
        Time(INT64_MIN, 1000) - Time(1, 1000),
        -Time(INT64_MIN, 1),
        huge.convertScale(48000 * 2),
        media::multiplyByRatio(Time(INT64_MAX - 1, 1), 3, 1),
        media::multiplyByFloat64(huge, 2.0),
        Time::fromSeconds(1e300, 600),
        Time::fromSeconds(std::nan(""), 600),
    };
    for (const Time& result : results) {
        EXPECT_FALSE(result.isValid()) << result.description();
    }
    // The largest value itself is valid, so the overflow check must not reject a sum that lands
    // exactly on it.
    EXPECT_EQ(huge + Time(1, 90000), Time(INT64_MAX, 90000));
}
