/*
 * Paints the trim range straight from the slider's current values, so no copy of the range is kept
 * here. setSlider ties the slider's valueChanged to a repaint, and paintEvent then asks the slider
 * where its thumbs stand. Without a slider nothing is drawn.
 */
#include "editor/TrimRangeShade.h"

#include "controls/RangeSlider.h"
#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>

namespace velora::editor {
namespace {

constexpr QColor outsideShade{0, 0, 0, 150};
constexpr qreal edgeWidthPx = 2;

}  // namespace

TrimRangeShade::TrimRangeShade(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TrimRangeShade::setSlider(RangeSlider* slider) {
    // slider_ is already null if the old slider was deleted; one still alive must stop repainting
    // this widget.
    if (slider_) {
        disconnect(slider_, nullptr, this, nullptr);
    }
    slider_ = slider;
    if (slider) {
        connect(slider, &RangeSlider::valueChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

void TrimRangeShade::paintEvent(QPaintEvent* /*event*/) {
    if (!slider_) {
        return;
    }
    // The thumbs' centres, in this widget's coordinates (the slider covers the same rectangle).
    const qreal offset = slider_->x() - x();
    qreal left = slider_->positionForValue(slider_->lowerValue()) + offset;
    qreal right = slider_->positionForValue(slider_->upperValue()) + offset;
    if (left > right) {
        std::swap(left, right);
    }
    QPainter painter(this);
    // At width 300 with left 80 and right 200, the shades cover 0 to 80 and 200 to 300.
    painter.fillRect(QRectF(0, 0, left, height()), outsideShade);
    painter.fillRect(QRectF(right, 0, width() - right, height()), outsideShade);
    painter.fillRect(QRectF(left, 0, right - left, edgeWidthPx), ui::theme::highlight);
    painter.fillRect(QRectF(left, height() - edgeWidthPx, right - left, edgeWidthPx),
                     ui::theme::highlight);
}

}  // namespace velora::editor
