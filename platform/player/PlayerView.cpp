#include "platform/player/PlayerView.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "platform/player/PlaybackControls.h"
#include "platform/player/Player.h"

namespace {

constexpr int kControlsMargin = 10;
constexpr int kControlsMaximumWidth = 640;

}  // namespace

PlayerView::PlayerView(QWidget* parent) : QWidget(parent), controls_(new PlaybackControls(this)) {
    setObjectName("playerView");
    layoutControls();
}

PlayerView::~PlayerView() = default;

void PlayerView::setPlayer(std::shared_ptr<Player> player) {
    if (player_) {
        disconnect(player_.get(), nullptr, this, nullptr);
    }
    player_ = std::move(player);
    if (player_) {
        connect(player_.get(), &Player::pictureChanged, this, qOverload<>(&QWidget::update));
        connect(player_.get(), &Player::currentItemChanged, this, [this] {
            updateFitSize();
            update();
        });
    }
    controls_->setPlayer(player_);
    updateFitSize();
    update();
}

void PlayerView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void PlayerView::setShowsPlaybackControls(bool shows) {
    showsPlaybackControls_ = shows;
    controls_->setVisible(shows);
}

QRect PlayerView::pictureRect() const {
    QSize picture = player_ ? player_->presentationSize() : QSize();
    if (picture.isEmpty()) {
        return {};
    }
    QSize fitted = picture.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PlayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), backgroundColor_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!player_) {
        return;
    }
    QImage picture = player_->currentPicture();
    QRect target = pictureRect();
    if (!picture.isNull() && !target.isEmpty()) {
        // Pictures arrive at the target's size; scaling is only for the moments after a resize.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    } else if (player_->status() == Player::Status::failed) {
        painter.setPen(backgroundColor_.lightnessF() > 0.5f ? QColor(90, 90, 90)
                                                            : QColor(200, 200, 200));
        painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                         player_->errorText());
    }
}

void PlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
    updateFitSize();
}

void PlayerView::layoutControls() {
    int barWidth = std::min(width() - 2 * kControlsMargin, kControlsMaximumWidth);
    controls_->setGeometry((width() - barWidth) / 2,
                           height() - kControlsMargin - PlaybackControls::kHeight, barWidth,
                           PlaybackControls::kHeight);
}

void PlayerView::updateFitSize() {
    if (!player_) {
        return;
    }
    QSize target = pictureRect().size();
    if (target.isEmpty()) {
        return;
    }
    qreal ratio = devicePixelRatioF();
    player_->setPictureFitSize(QSize(static_cast<int>(std::lround(target.width() * ratio)),
                                     static_cast<int>(std::lround(target.height() * ratio))));
}
