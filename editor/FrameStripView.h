#pragma once
// The trim panel's strip of frame thumbnails: six equal columns from left to right, kept so as
// the strip resizes, clipped to rounded corners with a border drawn over them. GUI thread only.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace velora::editor {

class FrameStripView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int columnCount = 6;

    explicit FrameStripView(QWidget* parent = nullptr);

    // Rounds the corners (clipping the thumbnails to them) and draws the border over them.
    void setRoundedBorder(qreal cornerRadius, qreal borderWidth, const QColor& borderColor);
    qreal cornerRadius() const { return cornerRadius_; }
    qreal borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }

    // Column k of W/6 by H at k × W/6, rounded to whole pixels so that the columns tile.
    QRect columnRect(int column) const;
    // Takes `thumbnail` as a child, in the next column.
    void addThumbnail(QWidget* thumbnail);
    // Deletes the thumbnails added so far.
    void removeThumbnails();
    std::vector<QWidget*> thumbnails() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Border;
    void updateMask();

    Border* border_;
    std::vector<QPointer<QWidget>> thumbnails_;
    qreal cornerRadius_ = 0;
    qreal borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
};

}  // namespace velora::editor
