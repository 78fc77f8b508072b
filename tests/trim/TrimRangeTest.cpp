// The trim range's texts (labels and the range kept as text) and the range an export gets.

#include "operations/TrimRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace velora {
namespace {

struct DoubleTextCase {
    double value;
    const char* doubleText;
    const char* labelText;
};
std::ostream& operator<<(std::ostream& out, const DoubleTextCase& row) {
    return out << row.doubleText;
}

class NumberTextTest : public ::testing::TestWithParam<DoubleTextCase> {};

TEST_P(NumberTextTest, ShortestRoundTripWithAFractionAndLabelsToTwoDecimals) {
    const DoubleTextCase& row = GetParam();
    EXPECT_EQ(doubleText(row.value), row.doubleText);
    EXPECT_EQ(labelText(row.value), row.labelText);
    // The range texts read back as the float nearest the value.
    std::optional<float> parsed = secondsFromText(row.doubleText);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, static_cast<float>(row.value));
}

INSTANTIATE_TEST_SUITE_P(Table, NumberTextTest,
                         ::testing::Values(DoubleTextCase{0, "0.0", "0.0"},
                                           DoubleTextCase{42, "42.0", "42.0"},
                                           DoubleTextCase{3.57, "3.57", "3.57"},
                                           DoubleTextCase{3.14159, "3.14159", "3.14"},
                                           DoubleTextCase{0.1 + 0.2, "0.30000000000000004", "0.3"},
                                           // Halves round away from zero: 1.125 is exact in binary.
                                           DoubleTextCase{1.125, "1.125", "1.13"},
                                           DoubleTextCase{0.005, "0.005", "0.01"},
                                           DoubleTextCase{41.996, "41.996", "42.0"},
                                           // Never in exponent form.
                                           DoubleTextCase{0.00001, "0.00001", "0.0"},
                                           DoubleTextCase{1e-7, "0.0000001", "0.0"}));

TEST(TrimRangeTest, FloatTextsAreTheShortestThatReadBackAsTheSameFloat) {
    for (const auto& [value, text] : {std::pair{0.2f, "0.2"}, std::pair{5.2f, "5.2"},
                                      std::pair{0.0f, "0.0"}, std::pair{1.0f / 3, "0.33333334"}}) {
        EXPECT_EQ(floatText(value), text);
        EXPECT_EQ(secondsFromText(text), value);
    }
}

TEST(TrimRangeTest, IntegerTextsAndWholeSeconds) {
    EXPECT_EQ(integerText(42), "42");
    EXPECT_EQ(integerText(0), "0");
    EXPECT_EQ(wholeSeconds(media::Time(42700, 1000)), 42);  // 42.7 s: the last 0.7 s is lost
    EXPECT_EQ(wholeSeconds(media::Time(999, 1000)), 0);
    EXPECT_EQ(wholeSeconds(media::Time(60, 1)), 60);
    EXPECT_EQ(wholeSeconds(media::Time()), 0);
}

TEST(TrimRangeTest, TextsThatAreNotNumbersAreRefused) {
    for (const char* text : {"", "abc", "1.5s", " 1.5", "nan", "inf", "1e40"}) {
        EXPECT_FALSE(secondsFromText(text)) << text;
    }
    EXPECT_EQ(secondsFromText("42"), 42.0f);
}

TEST(TrimRangeTest, TheRangeGoesThroughFloatsAndMilliseconds) {
    // 0.3 as a double text, through a float (0.300000011920929), to 300 ms.
    media::TimeRange range =
        trimTimeRange(*secondsFromText("0.30000000000000004"), *secondsFromText("42"));
    EXPECT_EQ(range.start, media::Time(300, 1000));
    EXPECT_EQ(range.duration, media::Time(41700, 1000));
    EXPECT_EQ(range.start.timeScale, 1000);
    // 1.0005 as a float is 1.00049996...: 1000 ms.
    EXPECT_EQ(trimTimeRange(1.0005f, 2.0f).start, media::Time(1000, 1000));
    EXPECT_TRUE(trimTimeRange(2.0f, 2.0f).isEmpty());
}

}  // namespace
}  // namespace velora
