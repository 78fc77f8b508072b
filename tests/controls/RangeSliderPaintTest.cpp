// What the range slider paints: track, highlighted range, thumbs, their roundness and the
// darkening of a dragged thumb, checked on pixels of the real widget.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QTest>
#include <memory>

#include "controls/RangeSlider.h"

namespace {

// A slider 213 x 60 on a black host, so that every pixel the slider leaves clear reads black.
// With 200 of travel the thumb centre of value v is at 6.5 + 2v.
class RangeSliderPaint : public ::testing::Test {
  protected:
    RangeSliderPaint() {
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::black);
        host_.setPalette(palette);
        host_.setAutoFillBackground(true);
        host_.resize(213, 60);
        slider_ = new RangeSlider(QRect(0, 0, 213, 60), &host_);
        host_.show();
    }

    QColor pixel(int x, int y) { return host_.grab().toImage().pixelColor(x, y); }

    QWidget host_;
    RangeSlider* slider_ = nullptr;
};

// Middle of the track, which covers y from 20 to 40.
constexpr int kTrackY = 30;

TEST_F(RangeSliderPaint, DefaultsDrawWhiteThumbsOnAClearTrack) {
    EXPECT_EQ(pixel(6, kTrackY), QColor(Qt::white));
    EXPECT_EQ(pixel(206, kTrackY), QColor(Qt::white));
    EXPECT_EQ(pixel(100, kTrackY), QColor(Qt::black));
    // The thumb is drawn 2 inside its 13-wide frame: its outer columns stay clear.
    EXPECT_EQ(pixel(0, kTrackY), QColor(Qt::black));
    EXPECT_EQ(pixel(12, kTrackY), QColor(Qt::black));
}

TEST_F(RangeSliderPaint, TrackAndHighlightBetweenTheThumbCentres) {
    slider_->setTrackTintColor(Qt::red);
    slider_->setTrackHighlightTintColor(Qt::green);
    slider_->setLowerValue(25);  // centre 56.5
    slider_->setUpperValue(75);  // centre 156.5

    EXPECT_EQ(pixel(30, kTrackY), QColor(Qt::red));
    EXPECT_EQ(pixel(100, kTrackY), QColor(Qt::green));
    EXPECT_EQ(pixel(185, kTrackY), QColor(Qt::red));
    EXPECT_EQ(pixel(56, kTrackY), QColor(Qt::white));
    EXPECT_EQ(pixel(100, 10), QColor(Qt::black));  // above the track
    EXPECT_EQ(pixel(100, 50), QColor(Qt::black));  // below it

    // Swapped values still highlight the span between the thumbs.
    slider_->setLowerValue(75);
    slider_->setUpperValue(25);
    EXPECT_EQ(pixel(100, kTrackY), QColor(Qt::green));
}

TEST_F(RangeSliderPaint, AssignedValuesAreRedrawn) {
    slider_->setLowerValue(50);  // centre 106.5
    EXPECT_EQ(pixel(106, kTrackY), QColor(Qt::white));
    EXPECT_EQ(pixel(6, kTrackY), QColor(Qt::black));
    slider_->setThumbTintColor(Qt::yellow);
    EXPECT_EQ(pixel(106, kTrackY), QColor(Qt::yellow));
}

TEST_F(RangeSliderPaint, DraggedThumbIsDarkened) {
    QTest::mousePress(slider_, Qt::LeftButton, {}, QPoint(6, kTrackY));
    // White under black at alpha 0.1.
    const QColor dragged = pixel(6, kTrackY);
    EXPECT_NEAR(dragged.red(), 230, 1);
    EXPECT_EQ(dragged.red(), dragged.green());
    EXPECT_EQ(pixel(206, kTrackY), QColor(Qt::white));

    QTest::mouseRelease(slider_, Qt::LeftButton, {}, QPoint(6, kTrackY));
    EXPECT_EQ(pixel(6, kTrackY), QColor(Qt::white));
}

TEST_F(RangeSliderPaint, BorderColourOutlinesTheThumbs) {
    slider_->setThumbBorderColor(Qt::red);
    slider_->setThumbBorderWidth(2);
    // The outline runs along x = 2 of the frame, 1 on each side of it.
    const QColor outline = pixel(1, kTrackY);
    EXPECT_EQ(outline, QColor(Qt::red));
    EXPECT_EQ(pixel(6, kTrackY), QColor(Qt::white));
}

// The bottom-left corner of the lower thumb's drawn rectangle (x from 2, bottom at y = 43).
TEST_F(RangeSliderPaint, CurvaceousnessRoundsTheThumbCorners) {
    slider_->setThumbBorderWidth(0.5);
    slider_->setCurvaceousness(0);
    EXPECT_GT(pixel(2, 42).lightness(), 150);  // white, partly under the gray outline
    slider_->setCurvaceousness(1);
    EXPECT_LT(pixel(2, 42).lightness(), 30);
    slider_->setCurvaceousness(5);  // clamped: the same as 1
    EXPECT_LT(pixel(2, 42).lightness(), 30);
}

TEST_F(RangeSliderPaint, CurvaceousnessRoundsTheTrackEnds) {
    slider_->setTrackTintColor(Qt::red);
    slider_->setLowerValue(50);
    slider_->setUpperValue(50);
    slider_->setCurvaceousness(0);
    EXPECT_EQ(pixel(212, 20), QColor(Qt::red));
    slider_->setCurvaceousness(1);
    EXPECT_EQ(pixel(212, 20), QColor(Qt::black));
    EXPECT_EQ(pixel(208, kTrackY), QColor(Qt::red));
}

}  // namespace
