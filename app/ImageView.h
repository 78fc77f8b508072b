#pragma once
// A picture that fills its whole widget, cropped rather than stretched (the phone's aspect-fill
// image view), centred. GUI thread only.

#include <QPixmap>
#include <QWidget>

namespace velora::app {

class ImageView : public QWidget {
    Q_OBJECT

  public:
    explicit ImageView(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    const QPixmap& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap image_;
};

}  // namespace velora::app
