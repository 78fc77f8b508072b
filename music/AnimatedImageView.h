#pragma once
// The animated-image loader (a GIF of the application's resources as a QMovie) and a label that
// shows and owns one. GUI thread only.
#include <QLabel>
#include <QMovie>
#include <QString>

#include <memory>

namespace velora {

// The application's animation ":/images/NAME.gif", started and looping; nothing when it is missing
// or unreadable.
std::unique_ptr<QMovie> animatedImageNamed(const QString& name);

class AnimatedImageView : public QLabel {
    Q_OBJECT

  public:
    explicit AnimatedImageView(QWidget* parent = nullptr);
    ~AnimatedImageView() override;

    // Shows `image` (nothing clears the view); the view keeps it.
    void setAnimatedImage(std::unique_ptr<QMovie> image);
    QMovie* animatedImage() const { return image_.get(); }

  private:
    std::unique_ptr<QMovie> image_;
};

}  // namespace velora
