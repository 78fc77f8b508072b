#pragma once
// What the result screen needs of a movie player: a player for a file (it stands where the
// platform's player object stands) and the view with the standard controls that shows it. The
// application wires the real player in through PlaybackFactory. GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace velora::result {

class MoviePlayer {
  public:
    virtual ~MoviePlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
};

class MoviePlayerView : public QWidget {
  public:
    using QWidget::QWidget;

    // The view keeps the player it shows alive.
    virtual void setPlayer(std::shared_ptr<MoviePlayer> player) = 0;
    virtual std::shared_ptr<MoviePlayer> player() const = 0;
    // Play/pause, scrubber, elapsed and remaining time.
    virtual void setShowsPlaybackControls(bool shows) = 0;
    // Shown around the letter-boxed picture.
    virtual void setBackgroundColor(const QColor& color) = 0;
};

struct PlaybackFactory {
    // A player for the movie file at `moviePath`, paused at its start.
    std::function<std::shared_ptr<MoviePlayer>(const QString& moviePath)> makePlayer;
    // A player view without a player yet; the caller takes ownership.
    std::function<std::unique_ptr<MoviePlayerView>()> makePlayerView;
};

}  // namespace velora::result
