#pragma once
// The trim panel's strip of frame thumbnails: equal columns from left to right across the whole
// width, as many as the clip's pictures fill at the strip's height (six at least), each showing
// the middle of its part of the clip. The stills are made off the GUI thread and appear as they
// arrive. Clipped to rounded corners with a border drawn over them. GUI thread only.

#include "editor/FrameStripStills.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace velora::editor {

class FrameStripView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int minimumColumnCount = 6;

    explicit FrameStripView(QWidget* parent = nullptr);
    ~FrameStripView() override;

    // Fills the strip with stills of `asset`, replacing those it showed; the columns are empty
    // buttons until their stills arrive. Follows the strip's width as it resizes.
    void showStills(std::shared_ptr<const media::Asset> asset);
    // Columns a strip of `stripSize` gets for pictures of width / height `pictureAspect`.
    static int columnCountFor(QSize stripSize, double pictureAspect);
    int columnCount() const { return columnCount_; }

    // Rounds the corners (clipping the thumbnails to them) and draws the border over them.
    void setRoundedBorder(qreal cornerRadius, qreal borderWidth, const QColor& borderColor);
    qreal cornerRadius() const { return cornerRadius_; }
    qreal borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }

    // Column k of W/n by H at k × W/n, rounded to whole pixels so that the columns tile.
    QRect columnRect(int column) const;
    // Deletes the thumbnails and forgets the clip; stills still on their way never arrive.
    void removeThumbnails();
    std::vector<QWidget*> thumbnails() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    class Border;
    void updateMask();
    void buildColumns();
    void removeThumbnailWidgets();
    void placeColumns();

    Border* border_;
    FrameStripStills stills_;
    std::shared_ptr<const media::Asset> asset_;
    double pictureAspect_ = 1;
    int columnCount_ = minimumColumnCount;
    // A resize settles before the columns are made again for the new width.
    QTimer rebuildAfterResize_;
    std::vector<QPointer<QWidget>> thumbnails_;
    qreal cornerRadius_ = 0;
    qreal borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
};

}  // namespace velora::editor
