/*
 * Widens a layout's left and right margins as its widget grows, so that the content keeps to a
 * maximum width in the middle. A helper object, owned by the widget and deleted with it, does this
 * at each resize.
 */
#include "ui/CentredContent.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace velora::ui {
namespace {

class CentredContent : public QObject {
  public:
    CentredContent(QWidget* widget, int maximumWidth)
        : QObject(widget),
          widget_(widget),
          maximumWidth_(maximumWidth),
          narrowMargins_(widget->layout()->contentsMargins()) {
        widget->installEventFilter(this);
        apply();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Resize) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void apply() {
        // At width 800 and maximum 390 each side gains 205. The sum starts from the saved margins,
        // not the current ones, so repeated resizes do not add up.
        const int side = centredContentLeft(widget_->width(), maximumWidth_);
        QMargins margins = narrowMargins_;
        margins.setLeft(margins.left() + side);
        margins.setRight(margins.right() + side);
        if (widget_->layout()->contentsMargins() != margins) {
            widget_->layout()->setContentsMargins(margins);
        }
    }

    QWidget* widget_;
    int maximumWidth_;
    QMargins narrowMargins_;
};

}  // namespace

void keepContentCentred(QWidget* widget, int maximumWidth) {
    new CentredContent(widget, maximumWidth);
}

int centredContentLeft(int width, int contentWidth) {
    return std::max(0, (width - contentWidth) / 2);
}

}  // namespace velora::ui
