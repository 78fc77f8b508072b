#include "music/AudioFilePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QUrl>

#include "media/Asset.h"

namespace velora {
namespace {

// Qt 6.4 picks GStreamer by default, which cannot decode MP3 without plugins that Velora does not
// need; its FFmpeg backend decodes everything the media layer reads. The choice is made when Qt
// Multimedia is first used, so the application sets it at start; this covers other entry points.
void preferFfmpegBackend() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}

}  // namespace

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::create(const QString& path) {
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path.toStdString());
    if (!asset || asset->tracksWithMediaType(media::MediaType::audio).empty()) {
        return nullptr;
    }
    preferFfmpegBackend();
    return std::unique_ptr<AudioFilePlayer>(new AudioFilePlayer(path));
}

AudioFilePlayer::AudioFilePlayer(QString path)
    : path_(std::move(path)), player_(std::make_unique<QMediaPlayer>()) {
    // Without a device an audio output would be handed no sink to write to.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        output_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(output_.get());
    }
    player_->setSource(QUrl::fromLocalFile(path_));
}

AudioFilePlayer::~AudioFilePlayer() {
    player_->stop();
    player_.reset();  // before the output it plays into
}

void AudioFilePlayer::play() {
    player_->play();
}

void AudioFilePlayer::pause() {
    player_->pause();
}

void AudioFilePlayer::stop() {
    player_->stop();
}

bool AudioFilePlayer::isPlaying() const {
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

QMediaPlayer::PlaybackState AudioFilePlayer::playbackState() const {
    return player_->playbackState();
}

}  // namespace velora
