#pragma once
// A label painted over a background colour of its own (the catalogue's tab underlines), kept as a
// value the screen sets and reads rather than as style-sheet text. GUI thread only.
#include <QColor>
#include <QLabel>

namespace velora {

class FilledLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor backgroundColor_ = Qt::transparent;
};

}  // namespace velora
