#pragma once
// A button of the filter strip: a ToolButton (thumbnail as background image, rounded corners)
// with a border drawn along its rounded edge, which marks the filter last chosen. GUI thread only.

#include "ui/ToolButton.h"

#include <QColor>

namespace velora::editor {

class FilterStripButton : public ui::ToolButton {
    Q_OBJECT

  public:
    using ui::ToolButton::ToolButton;

    // Width 0 draws no border.
    void setBorder(qreal widthPx, const QColor& color);
    qreal borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    qreal borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
};

}  // namespace velora::editor
