/*
 * Lays child thumbnails out in equal columns under a rounded border. A thumbnail's place in the
 * list decides its column, both when it is added and when the strip is resized. The border is a
 * separate child that reads width, colour and radius from the strip as it paints, so a change of
 * them needs only a repaint there and a new mask here.
 */
#include "editor/FrameStripView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velora::editor {

// Children paint over their parent, so the border is a child of its own, kept on top.
class FrameStripView::Border : public QWidget {
  public:
    explicit Border(FrameStripView* strip) : QWidget(strip), strip_(strip) {
        // The border covers the whole strip, so clicks must pass through it to what lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        const qreal width = strip_->borderWidth();
        if (width <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(strip_->borderColor(), width));
        const qreal inset = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                strip_->cornerRadius(), strip_->cornerRadius());
    }

  private:
    FrameStripView* strip_;
};

FrameStripView::FrameStripView(QWidget* parent) : QWidget(parent), border_(new Border(this)) {}

void FrameStripView::setRoundedBorder(qreal cornerRadius, qreal borderWidth,
                                      const QColor& borderColor) {
    cornerRadius_ = cornerRadius;
    borderWidth_ = borderWidth;
    borderColor_ = borderColor;
    updateMask();
    border_->update();
}

// Both edges are rounded from the exact width, so neighbours share an edge: a width of 100 puts
// the edges at 0, 17, 33, 50, 67, 83 and 100, with no gap or overlap.
QRect FrameStripView::columnRect(int column) const {
    const double columnWidth = width() / static_cast<double>(columnCount);
    const int left = static_cast<int>(std::lround(column * columnWidth));
    const int right = static_cast<int>(std::lround((column + 1) * columnWidth));
    return {left, 0, right - left, height()};
}

void FrameStripView::addThumbnail(QWidget* thumbnail) {
    thumbnail->setParent(this);
    // The column wraps round: a seventh thumbnail lands on column 0 again.
    thumbnail->setGeometry(columnRect(static_cast<int>(thumbnails_.size()) % columnCount));
    thumbnail->show();
    thumbnails_.emplace_back(thumbnail);
    // A newly parented child is stacked on top, so the border has to be raised again each time.
    border_->raise();
}

void FrameStripView::removeThumbnails() {
    for (const QPointer<QWidget>& thumbnail : thumbnails_) {
        // The pointer is null if the thumbnail was already deleted elsewhere, and deleting null
        // does nothing.
        delete thumbnail.data();
    }
    thumbnails_.clear();
}

std::vector<QWidget*> FrameStripView::thumbnails() const {
    std::vector<QWidget*> result;
    for (const QPointer<QWidget>& thumbnail : thumbnails_) {
        if (thumbnail) {
            result.push_back(thumbnail);
        }
    }
    return result;
}

void FrameStripView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (size_t i = 0; i < thumbnails_.size(); ++i) {
        if (thumbnails_[i]) {
            thumbnails_[i]->setGeometry(columnRect(static_cast<int>(i) % columnCount));
        }
    }
    border_->setGeometry(rect());
    // The mask is cut for one size, so it is made anew at each resize.
    updateMask();
}

void FrameStripView::updateMask() {
    if (cornerRadius_ <= 0 || rect().isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace velora::editor
