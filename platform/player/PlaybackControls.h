#pragma once
// The standard controls laid over a PlayerView: play/pause, a scrubber that seeks while it is
// dragged, and the elapsed and remaining times, on a dark translucent bar. GUI thread only.
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "media/Time.h"

class Player;

class PlaybackControls : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHeight = 44;

    explicit PlaybackControls(QWidget* parent = nullptr);

    void setPlayer(std::shared_ptr<Player> player);
    // Reads the player's time and state into the controls.
    void refresh();

    QToolButton* playPauseButton() const { return playPauseButton_; }
    QSlider* scrubber() const { return scrubber_; }
    QLabel* elapsedLabel() const { return elapsedLabel_; }
    QLabel* remainingLabel() const { return remainingLabel_; }

    // Pauses a playing player; otherwise plays, from the start when it stands at the end.
    void togglePlayback();

    // "0:07", "1:02:03": whole seconds, rounded down.
    static QString timeText(media::Time time);
    // The play (or pause) glyph, white on transparent.
    static QIcon glyph(bool pause);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void beginScrub();
    void scrubTo(int milliseconds);
    void endScrub();

    std::shared_ptr<Player> player_;
    QToolButton* playPauseButton_;
    QSlider* scrubber_;
    QLabel* elapsedLabel_;
    QLabel* remainingLabel_;
    bool resumeAfterScrub_ = false;
};
