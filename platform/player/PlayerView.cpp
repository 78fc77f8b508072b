/*
 * Draws the player's current picture and lays a playback bar and a centre play button over it. The
 * player's signals drive the view: a new picture repaints only the picture's rectangle, while a
 * new item or a change between playing and paused goes through updateControls(), which also starts
 * the countdown that hides the bar. Sizes flow the other way: pictureRect() fits the movie into
 * the view, updateFitSize() hands that size to the player in device pixels, and paintEvent() draws
 * into the same rectangle.
 */
#include "platform/player/PlayerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "platform/player/PlaybackControls.h"
#include "platform/player/Player.h"

namespace {

constexpr int kControlsMargin = 10;
// On wide views the bar stops growing here and is centred instead.
constexpr int kControlsMaximumWidth = 640;
constexpr int kCentreButtonSide = 64;
// How long the bar stays while playing without a move or press over the view.
constexpr int kBarHideMilliseconds = 3000;

}  // namespace

PlayerView::PlayerView(QWidget* parent)
    : QWidget(parent),
      controls_(new PlaybackControls(this)),
      centrePlayButton_(new QToolButton(this)) {
    setObjectName("playerView");
    setAttribute(Qt::WA_OpaquePaintEvent);  // until a see-through background is chosen
    // Without tracking, Qt sends move events only while a button is held, and a plain move would
    // not bring the bar back.
    setMouseTracking(true);
    centrePlayButton_->setObjectName("centrePlayButton");
    centrePlayButton_->setIcon(PlaybackControls::glyph(false));
    centrePlayButton_->setIconSize(QSize(30, 30));
    centrePlayButton_->setFixedSize(kCentreButtonSide, kCentreButtonSide);
    centrePlayButton_->setCursor(Qt::PointingHandCursor);
    centrePlayButton_->setToolTip(tr("Play"));
    // A radius of half the side, 64 / 2 = 32, makes the square button a circle.
    centrePlayButton_->setStyleSheet(
        QString("QToolButton { border: none; border-radius: %1px;"
                "  padding-left: 4px;"
                "  background: rgba(18, 18, 22, 150); }"
                "QToolButton:hover { background: rgba(18, 18, 22, 190); }"
                "QToolButton:pressed { background: rgba(67, 198, 254, 200); }")
            .arg(kCentreButtonSide / 2));
    connect(centrePlayButton_, &QToolButton::clicked, controls_, &PlaybackControls::togglePlayback);
    barHideTimer_.setSingleShot(true);
    barHideTimer_.setInterval(kBarHideMilliseconds);
    // The state is tested again when the time is up. A bar under the pointer stays, and as the
    // timer is single-shot, the next updateControls() call while playing starts the countdown
    // anew.
    connect(&barHideTimer_, &QTimer::timeout, this, [this] {
        if (player_ && player_->isPlaying() && !controls_->underMouse()) {
            controls_->hide();
        }
    });
    layoutControls();
    updateControls(true);
}

PlayerView::~PlayerView() = default;

void PlayerView::setPlayer(std::shared_ptr<Player> player) {
    if (player_) {
        // The old player may live on with other owners, so its signals must be cut or it would go
        // on repainting this view.
        disconnect(player_.get(), nullptr, this, nullptr);
    }
    player_ = std::move(player);
    if (player_) {
        // Only the picture changes: the bands around it stay as they are.
        connect(player_.get(), &Player::pictureChanged, this, [this] { update(pictureRect()); });
        // A new item can have another picture shape, so the fit size is worked out again and the
        // whole view repainted, bands included. Passing false keeps a hidden bar hidden when
        // playing simply goes on with the new item.
        connect(player_.get(), &Player::currentItemChanged, this, [this] {
            updateFitSize();
            updateControls(false);
            update();
        });
        connect(player_.get(), &Player::playingChanged, this, [this] { updateControls(false); });
    }
    controls_->setPlayer(player_);
    updateFitSize();
    updateControls(true);
    update();
}

void PlayerView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    // An opaque view paints every pixel itself: Qt need not paint the parent beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    update();
}

void PlayerView::setShowsPlaybackControls(bool shows) {
    showsPlaybackControls_ = shows;
    updateControls(true);
}

void PlayerView::updateControls(bool touched) {
    bool ready = player_ && player_->status() == Player::Status::readyToPlay;
    bool playing = ready && player_->isPlaying();
    // The centre button needs an item that opened. The bar does not: without one, `playing` is
    // false and the bar is shown.
    centrePlayButton_->setVisible(showsPlaybackControls_ && ready && !playing);
    if (!showsPlaybackControls_) {
        controls_->hide();
        barHideTimer_.stop();
        return;
    }
    // While playing untouched, the bar is left as it is, shown or hidden; only the timer takes it
    // away.
    if (touched || !playing) {
        controls_->show();
    }
    if (playing) {
        // Starting a running timer restarts it, so each move or press gives the bar its full time
        // again.
        barHideTimer_.start();
    } else {
        barHideTimer_.stop();
    }
}

void PlayerView::mouseMoveEvent(QMouseEvent* event) {
    updateControls(true);
    QWidget::mouseMoveEvent(event);
}

void PlayerView::mousePressEvent(QMouseEvent* event) {
    updateControls(true);
    event->ignore();  // the parent's tap handling sees the press too
}

// Empty without a player or a picture track, which callers test for. A 1920x1080 movie in an
// 800x600 view is scaled to 800x450 and placed at (0, 75), leaving bands of 75 above and below.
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
    painter.fillRect(rect(), backgroundColor_);  // a transparent colour leaves the parent seen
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
        // Dark grey text on a light background, light grey on a dark one, so that the error stays
        // readable on either.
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
    // A view 800 wide gets a bar of min(780, 640) = 640 starting at x = 80; one 400 wide gets 380
    // starting at x = 10.
    int barWidth = std::min(width() - 2 * kControlsMargin, kControlsMaximumWidth);
    controls_->setGeometry((width() - barWidth) / 2,
                           height() - kControlsMargin - PlaybackControls::kHeight, barWidth,
                           PlaybackControls::kHeight);
    centrePlayButton_->move((width() - kCentreButtonSide) / 2, (height() - kCentreButtonSide) / 2);
}

void PlayerView::updateFitSize() {
    if (!player_) {
        return;
    }
    QSize target = pictureRect().size();
    // An empty size would ask the player for natural-size pictures, so the last fit size is kept
    // instead.
    if (target.isEmpty()) {
        return;
    }
    // Widget sizes are in logical pixels: 800x450 at a ratio of 1.5 asks for pictures of 1200x675,
    // which are then drawn without loss of sharpness.
    qreal ratio = devicePixelRatioF();
    player_->setPictureFitSize(QSize(static_cast<int>(std::lround(target.width() * ratio)),
                                     static_cast<int>(std::lround(target.height() * ratio))));
}
