#pragma once
// A player for one sound file, for previews: it plays from the start, pauses and stops. Sound goes
// to the system's default output through Qt Multimedia; where the machine has no output device the
// player still runs, silently. GUI thread only.
#include <QMediaPlayer>
#include <QString>

#include <memory>

class QAudioOutput;

namespace velora {

class AudioFilePlayer {
  public:
    // Nothing when `path` cannot be played: missing, unreadable, or without sound.
    static std::unique_ptr<AudioFilePlayer> create(const QString& path);
    ~AudioFilePlayer();

    void play();
    void pause();
    void stop();
    bool isPlaying() const;
    QMediaPlayer::PlaybackState playbackState() const;
    const QString& path() const { return path_; }

  private:
    explicit AudioFilePlayer(QString path);

    QString path_;
    std::unique_ptr<QAudioOutput> output_;  // none without an output device
    std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace velora
