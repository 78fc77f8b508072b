#pragma once
// The rating popup's action button: a tool button with a title and a border of its own colour
// and width around its rounded shape. GUI thread only.

#include "ui/ToolButton.h"

namespace velora::rating {

class SuggestionButton : public ui::ToolButton {
    Q_OBJECT

  public:
    using ToolButton::ToolButton;

    void setBorderColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderWidth(qreal width);
    qreal borderWidth() const { return borderWidth_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor borderColor_ = Qt::transparent;
    qreal borderWidth_ = 0;
};

}  // namespace velora::rating
