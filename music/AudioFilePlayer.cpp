/*
 * Wraps a Player for previews: create() hands out an object once the file is ready to play, has a
 * positive duration and holds an audio track. isPlaying() cannot tell paused from stopped, so
 * paused_ records the difference, and play(), pause() and stop() keep it current.
 */
#include "music/AudioFilePlayer.h"

#include "media/Asset.h"

namespace velora {

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::create(const QString& path) {
    std::unique_ptr<AudioFilePlayer> preview(new AudioFilePlayer(path));
    const Player& player = *preview->player_;
    if (player.status() != Player::Status::readyToPlay || player.duration().seconds() <= 0) {
        return nullptr;
    }
    // A movie file with pictures but no sound is no preview of a track either.
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path.toStdString());
    if (!asset || asset->tracksWithMediaType(media::MediaType::audio).empty()) {
        return nullptr;
    }
    return preview;
}

AudioFilePlayer::AudioFilePlayer(QString path)
    : path_(std::move(path)), player_(std::make_unique<Player>(path_)) {}

void AudioFilePlayer::play() {
    paused_ = false;
    player_->play();
}

void AudioFilePlayer::pause() {
    // Pausing twice keeps the paused state, while pausing a preview that is stopped or has ended
    // leaves it stopped.
    paused_ = player_->isPlaying() || paused_;
    player_->pause();
}

void AudioFilePlayer::stop() {
    paused_ = false;
    player_->pause();
    player_->seek(media::kCMTimeZero);
}

AudioFilePlayer::PlaybackState AudioFilePlayer::playbackState() const {
    if (player_->isPlaying()) {
        return PlaybackState::playing;
    }
    return paused_ ? PlaybackState::paused : PlaybackState::stopped;
}

}  // namespace velora
