#pragma once
// A player for one sound file, for the catalogue's previews: it plays from the start, pauses and
// stops. It is Velora's own preview player (the media layer decodes, Qt Multimedia's audio output
// sounds it where the machine has an output device, a silent clock runs it otherwise), so every
// file the media layer reads plays here, whatever Qt Multimedia backend is installed.
// GUI thread only.
#include <QString>

#include <memory>

#include "platform/player/Player.h"

namespace velora {

class AudioFilePlayer {
  public:
    enum class PlaybackState { stopped, playing, paused };

    // Nothing when `path` cannot be played: missing, unreadable, or without sound.
    static std::unique_ptr<AudioFilePlayer> create(const QString& path);

    void play();
    void pause();
    // Back to the start, not playing.
    void stop();
    bool isPlaying() const { return player_->isPlaying(); }
    // Stopped also once the sound has played to its end.
    PlaybackState playbackState() const;
    const QString& path() const { return path_; }
    // The player underneath: its position and whether it sounds through a device.
    const Player& player() const { return *player_; }

  private:
    explicit AudioFilePlayer(QString path);

    QString path_;
    std::unique_ptr<Player> player_;
    bool paused_ = false;
};

}  // namespace velora
