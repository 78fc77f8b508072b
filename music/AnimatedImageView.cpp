/*
 * Turns a GIF resource into a running QMovie and lets the label own the one it shows, because
 * QLabel itself keeps just a pointer.
 */
#include "music/AnimatedImageView.h"

#include <QFile>

namespace velora {

std::unique_ptr<QMovie> animatedImageNamed(const QString& name) {
    const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".gif");
    if (name.isEmpty() || !QFile::exists(path)) {
        return nullptr;
    }
    auto image = std::make_unique<QMovie>(path);
    if (!image->isValid()) {
        return nullptr;
    }
    image->setCacheMode(QMovie::CacheAll);
    image->start();
    return image;
}

AnimatedImageView::AnimatedImageView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

AnimatedImageView::~AnimatedImageView() {
    // image_ is destroyed before the QLabel base, so the label has to drop its pointer to the
    // movie first.
    setMovie(nullptr);
}

void AnimatedImageView::setAnimatedImage(std::unique_ptr<QMovie> image) {
    if (image) {
        setMovie(image.get());
    } else {
        clear();
    }
    image_ = std::move(image);  // the old movie goes only once the label has let go of it
}

}  // namespace velora
