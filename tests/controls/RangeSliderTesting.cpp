/*
 * Builds a visible slider and plays one whole drag on it through QTest; the release lands at the
 * last move's x, or at the press when there are no moves.
 */
#include "RangeSliderTesting.h"

#include <QTest>

std::unique_ptr<RangeSlider> makeShownSlider(int width, int height) {
    auto slider = std::make_unique<RangeSlider>(QRect(0, 0, width, height));
    slider->show();
    return slider;
}

void dragAcross(RangeSlider& slider, QPoint press, const std::vector<int>& moveXs) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, press);
    for (const int x : moveXs) {
        QTest::mouseMove(&slider, QPoint(x, press.y()));
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {},
                        QPoint(moveXs.empty() ? press.x() : moveXs.back(), press.y()));
}
