/*
 * Shows a Player's state in a bar and turns clicks and drags into calls on it. The player's
 * signals lead to refresh(), which rereads everything from the player, so the widgets hold no
 * playback state of their own. A drag runs through beginScrub(), scrubTo() and endScrub(): the
 * player is paused, follows the thumb with coarse seeks, then gets one exact seek and resumes if
 * it was playing. During the drag refresh() leaves the thumb alone.
 */
#include "platform/player/PlaybackControls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <cmath>

#include "platform/player/Player.h"

namespace {

const QColor kAccent(67, 198, 254);
const QColor kBarColour(18, 18, 22, 178);

// A press anywhere on the scrubber's groove jumps there, as touch players do.
class JumpingSliderStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The hint is a mask of the buttons that set the position directly; the other hints stay
        // with the base style.
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) {
            return Qt::LeftButton;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The scrubber counts in whole milliseconds, so 2.5 s becomes 2500. scrubTo() and endScrub() turn
// a position back into a time with the scale 1000.
int milliseconds(media::Time time) {
    return static_cast<int>(std::lround(time.seconds() * 1000.0));
}

}  // namespace

// Both shapes are centred vertically in a 64 pixel square: the bars span 12 to 52 and the triangle
// 10 to 54, each around 32. The button scales the picture down to its own icon size.
QIcon PlaybackControls::glyph(bool pause) {
    const int side = 64;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (pause) {
        painter.drawRoundedRect(QRectF(16, 12, 11, 40), 3, 3);
        painter.drawRoundedRect(QRectF(37, 12, 11, 40), 3, 3);
    } else {
        QPainterPath triangle;
        triangle.moveTo(19, 10);
        triangle.lineTo(53, 32);
        triangle.lineTo(19, 54);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    return QIcon(pixmap);
}

PlaybackControls::PlaybackControls(QWidget* parent)
    : QWidget(parent),
      playPauseButton_(new QToolButton(this)),
      scrubber_(new QSlider(Qt::Horizontal, this)),
      elapsedLabel_(new QLabel(this)),
      remainingLabel_(new QLabel(this)) {
    setObjectName("playbackControls");
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    playPauseButton_->setObjectName("playPauseButton");
    playPauseButton_->setIconSize(QSize(22, 22));
    playPauseButton_->setAutoRaise(true);
    playPauseButton_->setCursor(Qt::PointingHandCursor);
    // Each part carries its own style sheet so that the screen's style sheets cannot paint
    // over the bar.
    playPauseButton_->setStyleSheet(
        "QToolButton { border: none; border-radius: 16px; padding: 4px;"
        "  background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 36); }"
        "QToolButton:pressed { background: rgba(255, 255, 255, 64); }");
    connect(playPauseButton_, &QToolButton::clicked, this, &PlaybackControls::togglePlayback);

    scrubber_->setObjectName("scrubber");
    auto* style = new JumpingSliderStyle;
    // A widget does not take ownership of the style set on it; the parent makes the scrubber
    // delete it.
    style->setParent(scrubber_);
    scrubber_->setStyle(style);
    scrubber_->setCursor(Qt::PointingHandCursor);
    // The groove itself is transparent and the parts on either side of the handle draw the line.
    // The handle is 14px high on a 4px groove, so margins of -5px above and below (4 + 5 + 5 = 14)
    // centre it. The accent colour goes in by name, as #43c6fe.
    scrubber_->setStyleSheet(QString("QSlider { background: transparent; }"
                                     "QSlider::groove:horizontal { height: 4px; border: none;"
                                     "  background: transparent; }"
                                     "QSlider::sub-page:horizontal { border-radius: 2px;"
                                     "  background: %1; }"
                                     "QSlider::add-page:horizontal { border-radius: 2px;"
                                     "  background: rgba(255, 255, 255, 70); }"
                                     "QSlider::handle:horizontal { width: 14px; height: 14px;"
                                     "  margin: -5px 0; border-radius: 7px; background: white; }")
                                 .arg(kAccent.name()));
    connect(scrubber_, &QSlider::sliderPressed, this, &PlaybackControls::beginScrub);
    connect(scrubber_, &QSlider::sliderMoved, this, &PlaybackControls::scrubTo);
    connect(scrubber_, &QSlider::sliderReleased, this, &PlaybackControls::endScrub);

    for (QLabel* label : {elapsedLabel_, remainingLabel_}) {
        QFont font = label->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setStyleSheet("color: rgba(255, 255, 255, 220); background: transparent;");
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    elapsedLabel_->setObjectName("elapsedLabel");
    remainingLabel_->setObjectName("remainingLabel");
    elapsedLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remainingLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Wide enough for "-00:00" so the scrubber does not move as the digits change.
    int timeWidth = elapsedLabel_->fontMetrics().horizontalAdvance("-00:00") + 4;
    elapsedLabel_->setMinimumWidth(timeWidth);
    remainingLabel_->setMinimumWidth(timeWidth);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(playPauseButton_);
    layout->addWidget(elapsedLabel_);
    // Only the scrubber stretches; the button and the times keep their own widths.
    layout->addWidget(scrubber_, 1);
    layout->addWidget(remainingLabel_);
    // Without a player this leaves the bar disabled, with both times at zero.
    refresh();
}

// The old player may live on with other owners, so its signals are cut off first; it is not
// paused. A drag begun on it must not start the new player, hence the reset of resumeAfterScrub_.
// Null is allowed and leaves the bar disabled.
void PlaybackControls::setPlayer(std::shared_ptr<Player> player) {
    if (player_) {
        disconnect(player_.get(), nullptr, this, nullptr);
    }
    player_ = std::move(player);
    resumeAfterScrub_ = false;
    if (player_) {
        connect(player_.get(), &Player::pictureChanged, this, &PlaybackControls::refresh);
        connect(player_.get(), &Player::playingChanged, this, &PlaybackControls::refresh);
        connect(player_.get(), &Player::currentItemChanged, this, &PlaybackControls::refresh);
    }
    refresh();
}

void PlaybackControls::refresh() {
    bool ready = player_ && player_->status() == Player::Status::readyToPlay;
    setEnabled(ready);
    bool playing = ready && player_->isPlaying();
    playPauseButton_->setIcon(glyph(playing));
    playPauseButton_->setToolTip(playing ? tr("Pause") : tr("Play"));
    media::Time duration = ready ? player_->duration() : media::kCMTimeZero;
    media::Time elapsed = ready ? player_->currentTime() : media::kCMTimeZero;
    // While the user holds the thumb, the player's time must not pull it away. The range is set
    // before the value because setValue() clamps to the current range. With the thumb up,
    // setValue() does not emit sliderMoved, so this causes no seek.
    if (!scrubber_->isSliderDown()) {
        scrubber_->setRange(0, milliseconds(duration));
        scrubber_->setValue(milliseconds(elapsed));
    }
    elapsedLabel_->setText(timeText(elapsed));
    // Rounded up, so that elapsed and remaining always add up to the duration's seconds.
    media::Time remaining = duration - elapsed;
    // With 7.3 s left the ceiling gives 8, shown as "-0:08".
    remainingLabel_->setText(
        "-" + timeText(media::Time{static_cast<int64_t>(std::ceil(remaining.seconds())), 1}));
}

// Negative times count as zero. 3723 s gives 3723 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3
// seconds, so "1:02:03"; below one hour the hours are left out and the minutes are not padded.
QString PlaybackControls::timeText(media::Time time) {
    auto total = static_cast<int64_t>(std::floor(std::max(0.0, time.seconds())));
    int64_t hours = total / 3600;
    int64_t minutes = total / 60 % 60;
    int64_t seconds = total % 60;
    if (hours > 0) {
        return QString("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QChar('0'))
            .arg(seconds, 2, 10, QChar('0'));
    }
    return QString("%1:%2").arg(minutes).arg(seconds, 2, 10, QChar('0'));
}

void PlaybackControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBarColour);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}

void PlaybackControls::togglePlayback() {
    if (!player_) {
        return;
    }
    if (player_->isPlaying()) {
        player_->pause();
        return;
    }
    // Player::play() does nothing at the end of the item, so the seek has to come first.
    if (player_->currentTime() >= player_->duration()) {
        player_->seek(media::kCMTimeZero);  // the end reached: play again from the start
    }
    player_->play();
}

void PlaybackControls::beginScrub() {
    if (!player_) {
        return;
    }
    // Read before pause(), which would make it false.
    resumeAfterScrub_ = player_->isPlaying();
    player_->pause();
    // A press on the groove moves the thumb before the slider counts as held down, so sliderMoved
    // is not emitted for that jump; it is sought here.
    scrubTo(scrubber_->sliderPosition());
}

void PlaybackControls::scrubTo(int position) {
    if (!player_) {
        return;
    }
    // While the thumb moves, any picture up to the position will do: key frames come fast.
    media::Time target{position, 1000};
    // The tolerance before the target equals the target itself, so at position 7500 any picture
    // from 0 to 7.5 s may be shown, but none after it.
    player_->seek(target, target, media::kCMTimeZero);
    elapsedLabel_->setText(timeText(target));
}

void PlaybackControls::endScrub() {
    if (!player_) {
        return;
    }
    // Without tolerances this seek is exact, which replaces the coarse picture left by the drag.
    // It comes before play(), so that playback goes on from the released position.
    player_->seek(media::Time{scrubber_->sliderPosition(), 1000});
    if (resumeAfterScrub_) {
        player_->play();
    }
    resumeAfterScrub_ = false;
}
