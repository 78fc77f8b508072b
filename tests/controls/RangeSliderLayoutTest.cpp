// Range slider values, properties and the layout of its track and thumbs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "RangeSliderTesting.h"

namespace {

// Checks how the range slider holds its values and where it puts its layers, without any pointer
// input. Tests set a property and read back the stored value, the thumb or track frame, or
// positionForValue. The expected numbers follow one rule: a thumb centre travels over the width
// less one thumb of 13, starting at 6.5, in proportion to the value's place between minimum and
// maximum. The tables vary size, range and values against that rule, and the later tests cover
// assignments that are clamped or refused, where the old state has to survive.
const QColor kGray = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

TEST(RangeSliderDefaults, FieldsLayersAndFrames) {
    const auto slider = makeShownSlider(300, 40);

    EXPECT_FALSE(slider->lowerLayerSelected());
    EXPECT_EQ(slider->minimumValue(), 0.0);
    EXPECT_EQ(slider->maximumValue(), 100.0);
    EXPECT_EQ(slider->lowerValue(), 0.0);
    EXPECT_EQ(slider->upperValue(), 100.0);
    // Just the alpha is compared, so the test asks for a fully transparent tint and leaves its
    // red, green and blue open.
    EXPECT_EQ(slider->trackTintColor().alpha(), 0);
    EXPECT_EQ(slider->trackHighlightTintColor().alpha(), 0);
    EXPECT_EQ(slider->thumbTintColor(), QColor(Qt::white));
    // QColor compares its stored 16-bit components, so the expected gray has to be built from 0.5
    // as well; one built from the 8-bit value 128 is stored slightly differently and would not be
    // equal.
    EXPECT_EQ(slider->thumbBorderColor(), kGray);
    EXPECT_EQ(slider->thumbBorderWidth(), 0.5);
    EXPECT_EQ(slider->curvaceousness(), 1.0);
    EXPECT_EQ(slider->previouslocation(), QPointF(0, 0));
    EXPECT_EQ(slider->thumbWidth(), 13.0);
    EXPECT_EQ(slider->tag(), 0);
    EXPECT_FALSE(slider->autoFillBackground());

    EXPECT_EQ(slider->trackLayer().rangeSlider(), slider.get());
    for (const RangeSliderThumbLayer* thumb :
         {&slider->lowerThumbLayer(), &slider->upperThumbLayer()}) {
        EXPECT_EQ(thumb->rangeSlider(), slider.get());
        EXPECT_FALSE(thumb->highlighted());
        EXPECT_EQ(thumb->strokeColor(), kGray);
        EXPECT_EQ(thumb->lineWidth(), 0.5);
    }

    // Centres at 6.5 and 293.5 for a width of 300.
    EXPECT_EQ(slider->lowerThumbLayer().frame(), QRectF(0, -5, 13, 50));
    EXPECT_EQ(slider->upperThumbLayer().frame(), QRectF(287, -5, 13, 50));
    // The track is the middle third of the height: for 40 it starts at 13.33 and is 13.33 high,
    // over the full width with no inset for the thumbs.
    EXPECT_EQ(slider->trackLayer().frame(), QRectF(0, 40.0 / 3, 300, 40.0 / 3));
}

TEST(RangeSliderDefaults, TagIsAProperty) {
    const auto slider = makeShownSlider(300, 40);
    // setProperty returns true only for a property declared in the class. For an unknown name Qt
    // would add a dynamic property and return false, so the assertion proves that tag is a real
    // one.
    ASSERT_TRUE(slider->setProperty("tag", 1000));
    EXPECT_EQ(slider->tag(), 1000);
    EXPECT_EQ(slider->property("tag").toInt(), 1000);
}

// A row of the table below. The inner braces around the name initialise the NamedCase base, and
// the name becomes part of the test's name, so it has to be unique within its table and made of
// letters and digits.
struct PositionCase : NamedCase {
    double minimumValue;
    double maximumValue;
    int width;
    double value;
    double expectedPosition;
};

class RangeSliderPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(RangeSliderPosition, IsTheThumbCentre) {
    const PositionCase& c = GetParam();
    const auto slider = makeShownSlider(c.width, 40);
    // The slider starts at 0...100, so the new maximum is judged against 0 and the new minimum
    // against the new maximum. A row whose range would be empty after either step is refused
    // there, and the assertions below stop the case before a position is compared with the wrong
    // range.
    slider->setMaximumValue(c.maximumValue);
    slider->setMinimumValue(c.minimumValue);
    ASSERT_EQ(slider->minimumValue(), c.minimumValue);
    ASSERT_EQ(slider->maximumValue(), c.maximumValue);
    EXPECT_NEAR(slider->positionForValue(c.value), c.expectedPosition, 1e-9);
}

// Worked rows: OffsetRange has 113 - 13 = 100 of travel and 15 is halfway from 10 to 20, giving 50
// + 6.5 = 56.5. BackwardsRange divides -25 by -100, a quarter of 287, giving 71.75 + 6.5 = 78.25.
// Values outside the range are extrapolated, not clamped. NarrowerThanAThumb has a travel of 5 -
// 13 = -8, so its maximum lies left of its minimum, at -1.5.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeSliderPosition,
    ::testing::Values(PositionCase{{"Minimum"}, 0, 100, 300, 0, 6.5},
                      PositionCase{{"Maximum"}, 0, 100, 300, 100, 293.5},
                      PositionCase{{"Middle"}, 0, 100, 300, 50, 150},
                      PositionCase{{"OffsetRange"}, 10, 20, 113, 15, 56.5},
                      PositionCase{{"BelowRange"}, 0, 100, 300, -50, 6.5 - 143.5},
                      PositionCase{{"AboveRange"}, 0, 100, 213, 150, 306.5},
                      PositionCase{{"SecondsOfAClip"}, 0, 42, 300, 21, 150},
                      PositionCase{{"BackwardsRange"}, 150, 50, 300, 125, 78.25},
                      PositionCase{{"NarrowerThanAThumb"}, 0, 100, 5, 100, -1.5}),
    [](const auto& testCase) { return testCase.param.name; });

// The expected x values are left edges, not centres: the 6.5 to the centre drops out, leaving
// travel times fraction. Quarters gives 287 * 0.25 = 71.75 for the lower thumb.
struct FrameCase : NamedCase {
    int width;
    int height;
    double lowerValue;
    double upperValue;
    double expectedLowerX;
    double expectedUpperX;
};

class RangeSliderFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RangeSliderFrames, FollowValuesAndSize) {
    const FrameCase& c = GetParam();
    const auto slider = makeShownSlider(c.width, c.height);
    slider->setLowerValue(c.lowerValue);
    slider->setUpperValue(c.upperValue);

    EXPECT_EQ(slider->lowerValue(), c.lowerValue);
    EXPECT_EQ(slider->upperValue(), c.upperValue);
    const QRectF track = slider->trackLayer().frame();
    // Equality of QRectF is a fuzzy comparison in Qt, so the thirds need not match to the last
    // bit.
    EXPECT_EQ(track, QRectF(0, c.height / 3.0, c.width, c.height / 3.0));
    // Thumbs are 50 tall from 5 above the top edge, whatever the height.
    const QRectF lower = slider->lowerThumbLayer().frame();
    const QRectF upper = slider->upperThumbLayer().frame();
    EXPECT_NEAR(lower.x(), c.expectedLowerX, 1e-9);
    EXPECT_NEAR(upper.x(), c.expectedUpperX, 1e-9);
    for (const QRectF& thumb : {lower, upper}) {
        EXPECT_EQ(thumb.y(), -5.0);
        EXPECT_EQ(thumb.width(), 13.0);
        EXPECT_EQ(thumb.height(), 50.0);
    }
}

// ShortSlider and TallSlider differ only in height and expect the same x, as the height has no
// part in the horizontal layout.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeSliderFrames,
    ::testing::Values(FrameCase{{"Defaults"}, 300, 40, 0, 100, 0, 287},
                      FrameCase{{"Quarters"}, 300, 40, 25, 75, 71.75, 215.25},
                      FrameCase{{"ShortSlider"}, 213, 20, 10, 90, 20, 180},
                      FrameCase{{"TallSlider"}, 213, 80, 10, 90, 20, 180},
                      // Accepted as given: the thumbs are laid out in swapped order.
                      FrameCase{{"SwappedValues"}, 213, 40, 80, 20, 160, 40},
                      FrameCase{{"SameValue"}, 213, 40, 50, 50, 100, 100}),
    [](const auto& testCase) { return testCase.param.name; });

// Each setter is followed at once by a frame check, so a setter that stored its value without a
// new layout would fail at its own line. Changing the range leaves the two values alone, even when
// they fall outside it: 75 of 0...50 is 1.5 times the travel of 200, so the thumb lies at 300,
// beyond the right edge of the 213 wide slider.
TEST(RangeSliderLayout, EveryValueAssignmentRelaysOut) {
    const auto slider = makeShownSlider(213, 40);
    slider->setLowerValue(25);
    EXPECT_EQ(slider->lowerThumbLayer().frame().x(), 50.0);
    slider->setUpperValue(75);
    EXPECT_EQ(slider->upperThumbLayer().frame().x(), 150.0);
    slider->setMaximumValue(50);  // 25 and 75 of 0...50
    EXPECT_EQ(slider->lowerThumbLayer().frame().x(), 100.0);
    EXPECT_EQ(slider->upperThumbLayer().frame().x(), 300.0);
    slider->setMinimumValue(25);  // 25 and 75 of 25...50
    EXPECT_EQ(slider->lowerThumbLayer().frame().x(), 0.0);
    EXPECT_EQ(slider->upperThumbLayer().frame().x(), 400.0);
}

TEST(RangeSliderLayout, ResizeRelaysOut) {
    const auto slider = makeShownSlider(300, 40);
    slider->resize(413, 60);
    // The new travel is 413 - 13 = 400, which is the upper thumb's left edge at the maximum. The
    // thumb keeps its height of 50 while the track follows the new height, 60 / 3 = 20.
    EXPECT_EQ(slider->upperThumbLayer().frame(), QRectF(400, -5, 13, 50));
    EXPECT_EQ(slider->trackLayer().frame(), QRectF(0, 20, 413, 20));
}

// Neither widget is shown, so the frames have to come from construction itself and not from an
// event that showing would bring. The host is declared first and thus destroyed last; the slider
// on the stack has already left its parent by then, so the parent does not try to delete it.
TEST(RangeSliderLayout, FrameConstructorLaysOutBeforeShowing) {
    QWidget host;
    const RangeSlider slider(QRect(10, 20, 213, 40), &host);
    EXPECT_EQ(slider.geometry(), QRect(10, 20, 213, 40));
    EXPECT_EQ(slider.upperThumbLayer().frame(), QRectF(200, -5, 13, 50));
}

TEST(RangeSliderProperties, BorderAssignmentsAreCopiedIntoBothThumbs) {
    const auto slider = makeShownSlider(300, 40);
    // The slider and its thumbs each hold the border settings, so both copies are checked after an
    // assignment; updating one alone would let them drift apart.
    slider->setThumbBorderColor(Qt::blue);
    slider->setThumbBorderWidth(2);
    for (const RangeSliderThumbLayer* thumb :
         {&slider->lowerThumbLayer(), &slider->upperThumbLayer()}) {
        EXPECT_EQ(thumb->strokeColor(), QColor(Qt::blue));
        EXPECT_EQ(thumb->lineWidth(), 2.0);
    }
    EXPECT_EQ(slider->thumbBorderColor(), QColor(Qt::blue));
    EXPECT_EQ(slider->thumbBorderWidth(), 2.0);

    // A width that no pen can draw is refused and changes nothing.
    for (const qreal badWidth : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        // NaN compares false with everything, so a plain check for a width below zero would let it
        // through. The earlier width of 2 differs from the default 0.5, which tells a refusal from
        // a reset.
        slider->setThumbBorderWidth(badWidth);
        EXPECT_EQ(slider->thumbBorderWidth(), 2.0);
        EXPECT_EQ(slider->lowerThumbLayer().lineWidth(), 2.0);
    }
}

TEST(RangeSliderProperties, ColoursAreStored) {
    const auto slider = makeShownSlider(300, 40);
    slider->setTrackTintColor(Qt::red);
    slider->setTrackHighlightTintColor(Qt::green);
    slider->setThumbTintColor(Qt::yellow);
    EXPECT_EQ(slider->trackTintColor(), QColor(Qt::red));
    EXPECT_EQ(slider->trackHighlightTintColor(), QColor(Qt::green));
    EXPECT_EQ(slider->thumbTintColor(), QColor(Qt::yellow));
    // The thumbs' outline only changes through thumbBorderColor.
    EXPECT_EQ(slider->lowerThumbLayer().strokeColor(), kGray);
}

struct CurvaceousnessCase : NamedCase {
    double assigned;
    double expected;
};

class RangeSliderCurvaceousness : public ::testing::TestWithParam<CurvaceousnessCase> {};

TEST_P(RangeSliderCurvaceousness, IsClampedToZeroOne) {
    const auto slider = makeShownSlider(300, 40);
    // Starting from 0.75, which is neither a limit nor the default of 1, shows that a result of 1
    // was really assigned and that NaN left the previous value in place. Infinity is clamped to 1
    // like other large numbers; NaN has no nearest limit.
    slider->setCurvaceousness(0.75);
    slider->setCurvaceousness(GetParam().assigned);
    EXPECT_EQ(slider->curvaceousness(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeSliderCurvaceousness,
    ::testing::Values(CurvaceousnessCase{{"AboveOne"}, 2, 1},
                      CurvaceousnessCase{{"BelowZero"}, -1, 0}, CurvaceousnessCase{{"Zero"}, 0, 0},
                      CurvaceousnessCase{{"One"}, 1, 1}, CurvaceousnessCase{{"Inside"}, 0.3, 0.3},
                      CurvaceousnessCase{{"Infinite"}, std::numeric_limits<double>::infinity(), 1},
                      CurvaceousnessCase{
                          {"NaNKeepsTheOldValue"}, std::numeric_limits<double>::quiet_NaN(), 0.75}),
    [](const auto& testCase) { return testCase.param.name; });

enum class RangeEnd { Minimum, Maximum, Lower, Upper };

// The state before the assignment, the setter to call and the value it has to refuse. The two
// limits also serve as the lower and upper values, so the thumbs start at the ends of the travel.
struct RefusedValueCase : NamedCase {
    double minimumBefore;
    double maximumBefore;
    RangeEnd assigned;
    double value;
};

class RangeSliderRefusedValue : public ::testing::TestWithParam<RefusedValueCase> {};

// Positions divide by the range: an assignment that would leave it empty (or not finite) is
// refused, so every position stays finite.
TEST_P(RangeSliderRefusedValue, LeavesTheSliderAsItWas) {
    const RefusedValueCase& c = GetParam();
    const auto slider = makeShownSlider(213, 40);
    // Both limits have to be accepted here for the case to mean anything. For InfiniteRange the
    // range becomes 100 + 1.5e308, which a double still holds; the refused maximum would make it
    // 3e308, which overflows to infinity although both limits are finite.
    slider->setMaximumValue(c.maximumBefore);
    slider->setMinimumValue(c.minimumBefore);
    slider->setLowerValue(c.minimumBefore);
    slider->setUpperValue(c.maximumBefore);
    const QRectF lowerBefore = slider->lowerThumbLayer().frame();
    const QRectF upperBefore = slider->upperThumbLayer().frame();

    switch (c.assigned) {
        case RangeEnd::Minimum:
            slider->setMinimumValue(c.value);
            break;
        case RangeEnd::Maximum:
            slider->setMaximumValue(c.value);
            break;
        case RangeEnd::Lower:
            slider->setLowerValue(c.value);
            break;
        case RangeEnd::Upper:
            slider->setUpperValue(c.value);
            break;
    }

    // All four values and both frames are compared, not just the assigned one, so a refusal that
    // adjusted a neighbouring value or moved a thumb would show.
    EXPECT_EQ(slider->minimumValue(), c.minimumBefore);
    EXPECT_EQ(slider->maximumValue(), c.maximumBefore);
    EXPECT_EQ(slider->lowerValue(), c.minimumBefore);
    EXPECT_EQ(slider->upperValue(), c.maximumBefore);
    EXPECT_EQ(slider->lowerThumbLayer().frame(), lowerBefore);
    EXPECT_EQ(slider->upperThumbLayer().frame(), upperBefore);
    EXPECT_TRUE(std::isfinite(slider->positionForValue(slider->upperValue())));
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// SubnormalRange is not empty, so a test against zero alone would accept it, yet dividing a value
// such as 100 by 4.9e-324 overflows to infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeSliderRefusedValue,
    ::testing::Values(RefusedValueCase{{"MaximumOntoMinimum"}, 0, 100, RangeEnd::Maximum, 0},
                      RefusedValueCase{{"MinimumOntoMaximum"}, 0, 100, RangeEnd::Minimum, 100},
                      // A clip under one second has zero whole seconds: 0...0 is refused.
                      RefusedValueCase{{"ZeroSecondClip"}, 0, 42, RangeEnd::Maximum, 0},
                      RefusedValueCase{{"SubnormalRange"}, 0, 100, RangeEnd::Maximum, 4.9e-324},
                      RefusedValueCase{
                          {"InfiniteRange"}, -1.5e308, 100, RangeEnd::Maximum, 1.5e308},
                      RefusedValueCase{{"InfiniteMaximum"}, 0, 100, RangeEnd::Maximum, kInfinity},
                      RefusedValueCase{{"NaNMinimum"}, 0, 100, RangeEnd::Minimum, kNaN},
                      RefusedValueCase{{"NaNLower"}, 0, 100, RangeEnd::Lower, kNaN},
                      RefusedValueCase{{"InfiniteUpper"}, 0, 100, RangeEnd::Upper, -kInfinity}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(RangeSliderRange, MayRunBackwards) {
    const auto slider = makeShownSlider(213, 40);
    slider->setMinimumValue(150);  // 150...100: not validated, and not empty
    EXPECT_EQ(slider->minimumValue(), 150.0);
    // Numerator and denominator are both negative: (125 - 150) / (100 - 150) = 0.5, so the centre
    // is at 0.5 * 200 + 6.5 = 106.5. A check that demanded a minimum below the maximum would break
    // this.
    EXPECT_NEAR(slider->positionForValue(125), 106.5, 1e-9);
}

}  // namespace
