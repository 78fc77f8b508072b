#pragma once
// Lies over the trim panel's thumbnail strip, under the range slider: darkens the thumbnails
// outside the slider's range and edges the range in the accent colour, following the slider as
// it moves. Takes no input. GUI thread only.

#include <QPointer>
#include <QWidget>

class RangeSlider;

namespace velora::editor {

class TrimRangeShade : public QWidget {
    Q_OBJECT

  public:
    explicit TrimRangeShade(QWidget* parent = nullptr);

    // The slider whose range to show, laid out over the same rectangle; nullptr shows nothing.
    void setSlider(RangeSlider* slider);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPointer<RangeSlider> slider_;
};

}  // namespace velora::editor
