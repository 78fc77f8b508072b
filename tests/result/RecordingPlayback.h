#pragma once
// A player and player view that record what the result screen asks of them, for the screen's
// tests; the player's own behaviour is tested with the player.

#include "result/Playback.h"

#include <memory>

namespace velora::testing {

class RecordingPlayer : public result::MoviePlayer {
  public:
    explicit RecordingPlayer(QString path) : path_(std::move(path)) {}
    void play() override { playing_ = true; }
    void pause() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    const QString& path() const { return path_; }

  private:
    QString path_;
    bool playing_ = false;
};

class RecordingPlayerView : public result::MoviePlayerView {
  public:
    void setPlayer(std::shared_ptr<result::MoviePlayer> player) override {
        player_ = std::move(player);
    }
    std::shared_ptr<result::MoviePlayer> player() const override { return player_; }
    void setShowsPlaybackControls(bool shows) override { showsControls_ = shows; }
    void setBackgroundColor(const QColor& color) override { background_ = color; }
    bool showsPlaybackControls() const { return showsControls_; }
    QColor backgroundColor() const { return background_; }

  private:
    std::shared_ptr<result::MoviePlayer> player_;
    bool showsControls_ = false;
    QColor background_ = Qt::black;
};

inline result::PlaybackFactory recordingPlayback() {
    return {[](const QString& path) { return std::make_shared<RecordingPlayer>(path); },
            [] { return std::make_unique<RecordingPlayerView>(); }};
}

}  // namespace velora::testing
