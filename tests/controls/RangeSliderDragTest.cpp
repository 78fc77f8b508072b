// Dragging the range slider's thumbs with the pointer: which thumb is taken, how far it moves,
// where it stops, and what is reported.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "RangeSliderTesting.h"

namespace {

// The sliders below are 213 wide: 200 of travel, so one pixel is half a unit of 0...100, and the
// thumb centre of value v is at 6.5 + 2v.
constexpr int kWidth = 213;
constexpr int kHeight = 40;
constexpr int kY = 20;
// The value distance of 0.6 thumb widths that a drag keeps between the thumbs.
constexpr double kGap = 0.6 * 13 * 100 / kWidth;

struct DragCase : NamedCase {
    double lowerValue;
    double upperValue;
    int pressX;
    std::vector<int> moveXs;
    double expectedLower;
    double expectedUpper;
    bool expectedLowerLayerSelected;
};

class RangeSliderDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(RangeSliderDrag, MovesAndClampsTheTakenThumb) {
    const DragCase& c = GetParam();
    const auto slider = makeShownSlider(kWidth, kHeight);
    slider->setLowerValue(c.lowerValue);
    slider->setUpperValue(c.upperValue);
    QSignalSpy valueChanged(slider.get(), &RangeSlider::valueChanged);

    dragAcross(*slider, QPoint(c.pressX, kY), c.moveXs);

    EXPECT_NEAR(slider->lowerValue(), c.expectedLower, 1e-9);
    EXPECT_NEAR(slider->upperValue(), c.expectedUpper, 1e-9);
    EXPECT_EQ(slider->lowerLayerSelected(), c.expectedLowerLayerSelected);
    EXPECT_EQ(valueChanged.count(), static_cast<int>(c.moveXs.size()));
    EXPECT_EQ(slider->previouslocation(), QPointF(c.moveXs.back(), kY));
    // The frames follow the values.
    EXPECT_NEAR(slider->lowerThumbLayer().frame().center().x(),
                slider->positionForValue(slider->lowerValue()), 1e-9);
    EXPECT_NEAR(slider->upperThumbLayer().frame().center().x(),
                slider->positionForValue(slider->upperValue()), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeSliderDrag,
    ::testing::Values(
        DragCase{{"LowerFollowsThePointer"}, 0, 100, 6, {46}, 20, 100, true},
        DragCase{{"StepsAddUp"}, 0, 100, 6, {16, 26, 36}, 15, 100, true},
        DragCase{{"LowerStopsAtTheMinimum"}, 20, 100, 46, {26, -30}, 0, 100, true},
        DragCase{{"LowerStopsAGapBelowTheUpper"}, 0, 60, 6, {406}, 60 - kGap, 60, true},
        DragCase{{"UpperFollowsThePointer"}, 0, 100, 206, {166}, 0, 80, false},
        DragCase{{"UpperStopsAtTheMaximum"}, 0, 80, 166, {206, 300}, 0, 100, false},
        DragCase{{"UpperStopsAGapAboveTheLower"}, 30, 100, 206, {-200}, 30, 30 + kGap, false},
        // Lower at 0, upper at 2: the lower thumb cannot be both at or above 0 and a gap below
        // the upper one; the gap wins.
        DragCase{{"GapWinsOverTheMinimum"}, 0, 2, 3, {0}, 2 - kGap, 2, true},
        // Lower at 98, upper at 100: the maximum wins over the gap.
        DragCase{{"MaximumWinsOverTheGap"}, 98, 100, 211, {201}, 98, 100, false},
        // Movement is relative to the previous step, also after a clamp held the thumb.
        DragCase{{"StepBackAfterAClamp"}, 0, 100, 6, {-44, -34}, 5, 100, true},
        // Values swapped from outside: the first step pulls the lower thumb under the upper.
        DragCase{{"SwappedLowerIsPulledBelowTheUpper"}, 80, 20, 166, {176}, 20 - kGap, 20, true}),
    [](const auto& testCase) { return testCase.param.name; });

struct SelectionCase : NamedCase {
    double lowerValue;
    double upperValue;
    QPoint press;
    bool expectedLowerHighlighted;
    bool expectedUpperHighlighted;
};

class RangeSliderSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(RangeSliderSelection, TakesTheThumbUnderThePress) {
    const SelectionCase& c = GetParam();
    const auto slider = makeShownSlider(kWidth, 60);
    slider->setLowerValue(c.lowerValue);
    slider->setUpperValue(c.upperValue);

    QTest::mousePress(slider.get(), Qt::LeftButton, {}, c.press);

    EXPECT_EQ(slider->lowerThumbLayer().highlighted(), c.expectedLowerHighlighted);
    EXPECT_EQ(slider->upperThumbLayer().highlighted(), c.expectedUpperHighlighted);
    // lowerLayerSelected starts false and only a press on the lower thumb sets it.
    EXPECT_EQ(slider->lowerLayerSelected(), c.expectedLowerHighlighted);
    EXPECT_EQ(slider->previouslocation(), QPointF(c.press));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, c.press);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeSliderSelection,
    ::testing::Values(SelectionCase{{"Lower"}, 0, 100, {6, 20}, true, false},
                      SelectionCase{{"Upper"}, 0, 100, {206, 20}, false, true},
                      // Both at 50: the same frame [100, 113); the lower thumb wins.
                      SelectionCase{{"FullOverlapTakesTheLower"}, 50, 50, {106, 20}, true, false},
                      // Lower [0, 13), upper [4, 17).
                      SelectionCase{{"PartialOverlapTakesTheLower"}, 0, 2, {8, 20}, true, false},
                      SelectionCase{{"UpperBesideTheOverlap"}, 0, 2, {15, 20}, false, true},
                      SelectionCase{{"RightEdgeIsOutside"}, 0, 100, {13, 20}, false, false},
                      SelectionCase{{"AboveTheThumbs"}, 0, 100, {6, -6}, false, false},
                      SelectionCase{{"ThumbTopIsInside"}, 0, 100, {6, -5}, true, false},
                      SelectionCase{{"BelowTheThumbs"}, 0, 100, {6, 45}, false, false},
                      SelectionCase{{"BetweenTheThumbs"}, 0, 100, {100, 20}, false, false}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(RangeSliderTracking, ReleaseEndsTheDragAndKeepsTheSelection) {
    const auto slider = makeShownSlider(kWidth, kHeight);
    QSignalSpy valueChanged(slider.get(), &RangeSlider::valueChanged);

    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(6, kY));
    ASSERT_TRUE(slider->lowerThumbLayer().highlighted());
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(6, kY));
    EXPECT_FALSE(slider->lowerThumbLayer().highlighted());
    EXPECT_FALSE(slider->upperThumbLayer().highlighted());
    EXPECT_TRUE(slider->lowerLayerSelected());

    // Moves after the release, and a whole drag beside the thumbs, move nothing and report
    // nothing; lowerLayerSelected keeps the last thumb taken.
    QTest::mouseMove(slider.get(), QPoint(50, kY));
    dragAcross(*slider, QPoint(100, kY), {120, 140});
    EXPECT_EQ(slider->lowerValue(), 0.0);
    EXPECT_EQ(slider->upperValue(), 100.0);
    EXPECT_TRUE(slider->lowerLayerSelected());
    EXPECT_EQ(valueChanged.count(), 0);

    dragAcross(*slider, QPoint(206, kY), {196});
    EXPECT_FALSE(slider->lowerLayerSelected());
    EXPECT_EQ(valueChanged.count(), 1);
}

TEST(RangeSliderTracking, EveryStepSendsOneEventWithTheSlider) {
    const auto slider = makeShownSlider(kWidth, kHeight);
    QSignalSpy valueChanged(slider.get(), &RangeSlider::valueChanged);
    std::vector<double> lowerValuesSeen;
    QObject::connect(slider.get(), &RangeSlider::valueChanged,
                     [&](RangeSlider* sender) { lowerValuesSeen.push_back(sender->lowerValue()); });

    // Two steps that move, one held by the minimum, one without horizontal movement.
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(6, kY));
    QTest::mouseMove(slider.get(), QPoint(26, kY));
    QTest::mouseMove(slider.get(), QPoint(46, kY));
    QTest::mouseMove(slider.get(), QPoint(-100, kY));
    QTest::mouseMove(slider.get(), QPoint(-100, kY + 10));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(-100, kY + 10));

    ASSERT_EQ(valueChanged.count(), 4);
    for (const QList<QVariant>& arguments : valueChanged) {
        EXPECT_EQ(arguments.at(0).value<RangeSlider*>(), slider.get());
    }
    // Each event sees the value of its own step.
    EXPECT_EQ(lowerValuesSeen, (std::vector<double>{10, 20, 0, 0}));
}

TEST(RangeSliderTracking, OtherButtonsDoNotDrag) {
    const auto slider = makeShownSlider(kWidth, kHeight);
    QSignalSpy valueChanged(slider.get(), &RangeSlider::valueChanged);
    QTest::mousePress(slider.get(), Qt::RightButton, {}, QPoint(6, kY));
    QTest::mouseMove(slider.get(), QPoint(46, kY));
    QTest::mouseRelease(slider.get(), Qt::RightButton, {}, QPoint(46, kY));
    EXPECT_FALSE(slider->lowerThumbLayer().highlighted());
    EXPECT_EQ(slider->lowerValue(), 0.0);
    EXPECT_EQ(valueChanged.count(), 0);
}

// The handler of the first event may move the range under the drag (trim turns 0...100 into
// seconds); the drag goes on in the new range.
TEST(RangeSliderTracking, HandlerMayChangeTheRangeDuringADrag) {
    const auto slider = makeShownSlider(kWidth, kHeight);
    bool firstEvent = true;
    QObject::connect(slider.get(), &RangeSlider::valueChanged, [&](RangeSlider* sender) {
        if (firstEvent) {
            sender->setMinimumValue(0);
            sender->setMaximumValue(42);
            sender->setUpperValue(42);
            firstEvent = false;
        }
    });
    dragAcross(*slider, QPoint(206, kY), {196, 186});
    // Step 1 on 0...100: upper 95, then reset to 42. Step 2 on 0...42: -10 px = -2.1 s.
    EXPECT_NEAR(slider->upperValue(), 42 - 10 * 42.0 / 200, 1e-9);
    EXPECT_NEAR(slider->upperThumbLayer().frame().center().x(),
                slider->positionForValue(slider->upperValue()), 1e-9);
}

struct FollowCase : NamedCase {
    int width;
    int height;
};

class RangeSliderFollow : public ::testing::TestWithParam<FollowCase> {};

// A drag moves a thumb's centre exactly as far as the pointer, whatever the slider's height.
TEST_P(RangeSliderFollow, ThumbStaysUnderThePointer) {
    const FollowCase& c = GetParam();
    const auto slider = makeShownSlider(c.width, c.height);
    const int lowerStart = static_cast<int>(slider->positionForValue(0));
    const int upperStart = static_cast<int>(slider->positionForValue(100));

    dragAcross(*slider, QPoint(lowerStart, 10), {lowerStart + 30});
    EXPECT_NEAR(slider->positionForValue(slider->lowerValue()), 6.5 + 30, 1e-9);
    dragAcross(*slider, QPoint(upperStart, 10), {upperStart - 25});
    EXPECT_NEAR(slider->positionForValue(slider->upperValue()), c.width - 6.5 - 25, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, RangeSliderFollow,
                         ::testing::Values(FollowCase{{"ThumbWidthHigh"}, 300, 13},
                                           FollowCase{{"TrimStripHeight"}, 300, 44},
                                           FollowCase{{"Tall"}, 300, 120},
                                           FollowCase{{"AsWideAsHigh"}, 120, 120},
                                           FollowCase{{"HigherThanWide"}, 120, 300}),
                         [](const auto& testCase) { return testCase.param.name; });

struct NarrowCase : NamedCase {
    int width;
};

class RangeSliderNarrow : public ::testing::TestWithParam<NarrowCase> {};

// A slider no wider than a thumb has no room to move one: a drag reports its steps but leaves
// the values, and nothing becomes infinite or NaN.
TEST_P(RangeSliderNarrow, DragReportsButMovesNothing) {
    const auto slider = makeShownSlider(GetParam().width, kHeight);
    slider->resize(GetParam().width, kHeight);  // a top-level window may not go below its minimum
    ASSERT_EQ(slider->width(), GetParam().width);
    QSignalSpy valueChanged(slider.get(), &RangeSlider::valueChanged);

    dragAcross(*slider, QPoint(1, kY), {30, -30, 2});

    EXPECT_TRUE(slider->lowerLayerSelected());
    EXPECT_EQ(valueChanged.count(), 3);
    EXPECT_EQ(slider->lowerValue(), 0.0);
    EXPECT_EQ(slider->upperValue(), 100.0);
    for (const RangeSliderLayer* layer :
         {static_cast<const RangeSliderLayer*>(&slider->trackLayer()),
          static_cast<const RangeSliderLayer*>(&slider->lowerThumbLayer()),
          static_cast<const RangeSliderLayer*>(&slider->upperThumbLayer())}) {
        EXPECT_TRUE(std::isfinite(layer->frame().x()) && std::isfinite(layer->frame().width()));
    }
    slider->grab();  // painting copes too
}

INSTANTIATE_TEST_SUITE_P(Table, RangeSliderNarrow,
                         ::testing::Values(NarrowCase{{"ZeroWidth"}, 0},
                                           NarrowCase{{"FiveWide"}, 5},
                                           NarrowCase{{"ThumbWide"}, 13}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(RangeSliderNarrow, OnePixelOfTravelStaysFinite) {
    const auto slider = makeShownSlider(14, kHeight);
    slider->resize(14, kHeight);
    ASSERT_EQ(slider->width(), 14);
    dragAcross(*slider, QPoint(1, kY), {2});
    // One pixel is the whole range; the gap of 0.6 thumb widths is 7.8 / 14 of it.
    EXPECT_NEAR(slider->lowerValue(), 100 - 7.8 * 100 / 14, 1e-9);
    EXPECT_EQ(slider->upperValue(), 100.0);
}

// A drag whose release never comes (the slider was hidden, or the grab was taken) does not
// leave a thumb taken.
TEST(RangeSliderTracking, DragWithoutReleaseEnds) {
    const auto slider = makeShownSlider(kWidth, kHeight);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(6, kY));
    slider->hide();
    EXPECT_FALSE(slider->lowerThumbLayer().highlighted());

    slider->show();
    QSignalSpy valueChanged(slider.get(), &RangeSlider::valueChanged);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(206, kY));
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(100, kY));
    QTest::mouseMove(slider.get(), QPoint(50, kY));
    EXPECT_FALSE(slider->upperThumbLayer().highlighted());
    EXPECT_EQ(slider->upperValue(), 100.0);
    EXPECT_EQ(valueChanged.count(), 0);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(50, kY));
}

}  // namespace
