#pragma once
// The preview player: plays one movie file (or one composition: an edit of a source played as its
// maps say, late pictures dropped) once, picture and sound, from its start; pauses,
// seeks (exactly, or within tolerances), stops at the end, and hands each picture to the views
// that show it. Decoding runs on threads of its own; sound goes to the default audio device
// when there is one and sets the clock, otherwise a silent steady clock runs the pictures.
// Pictures that are late for the clock are dropped, never waited for. GUI thread only.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "media/Asset.h"
#include "media/Composition.h"
#include "media/ReversedPictureReader.h"
#include "media/playback/PictureSource.h"
#include "media/playback/PlaybackClock.h"

class SoundOutput;

class Player : public QObject {
    Q_OBJECT

  public:
    enum class Status {
        empty,        // no item
        readyToPlay,  // the file is open
        failed,       // the file could not be opened: see errorText()
    };

    // Changes a picture before it is shown: an RGBA8888 image in, the image to show out (in
    // place, or assigned a new image of any format). Runs on the player's decoding thread,
    // once per picture, so it must not touch GUI-thread state.
    using FrameHandler = std::function<void(QImage& picture)>;

    // A player with no item; play() does nothing until an item is set.
    explicit Player(QObject* parent = nullptr);
    // A player on the movie at `path`, paused at its start (the first picture is decoded).
    explicit Player(const QString& path, QObject* parent = nullptr);
    ~Player() override;

    // Stops the old item's decoding and opens `path` (an empty path leaves no item). Playing
    // goes on with the new item when the player was playing.
    void replaceCurrentItem(const QString& path);
    // The same for `composition`, its reversed segments' pictures read by `reversed`; with
    // `builtTimes` (smooth slow motion) its pictures come at those times, the ones between source
    // pictures built from the motion at the size they are shown.
    void replaceCurrentItem(std::shared_ptr<const media::Composition> composition,
                            std::shared_ptr<const media::ReversedPictureReader> reversed,
                            std::shared_ptr<const std::vector<media::Time>> builtTimes = nullptr);
    QString currentItemPath() const { return path_; }
    // The composition being played, if the item is one.
    const std::shared_ptr<const media::Composition>& currentComposition() const {
        return composition_;
    }
    Status status() const { return status_; }
    QString errorText() const { return errorText_; }

    // Playing at the end stays at the end (seek back first); with no item it does nothing.
    void play();
    void pause();
    bool isPlaying() const { return playing_; }

    media::Time currentTime() const;
    media::Time duration() const;
    // The picture shown at `time` exactly: decodes on from the key frame before it.
    void seek(media::Time time);
    // Lands on the first picture within [time - toleranceBefore, time + toleranceAfter], or on
    // the one shown at `time` when none is; wide tolerances make seeks cheap (scrubbing).
    void seek(media::Time time, media::Time toleranceBefore, media::Time toleranceAfter);

    // The upright size of the movie's pictures (preferred transform applied); empty without a
    // picture track.
    QSize presentationSize() const;
    // The picture on screen now: upright, after the frame handler; null before the first one.
    QImage currentPicture() const { return picture_; }
    // The time of the item at which that picture starts; invalid before the first one.
    media::Time currentPictureTime() const { return pictureTime_; }
    // Pictures are decoded at the size that fits `size` (device pixels); empty: natural size.
    void setPictureFitSize(QSize size);
    QSize pictureFitSize() const { return fitSize_; }
    // The upright size of the composition's pictures; empty without a picture track.
    static QSize presentationSizeOf(const media::Composition& composition);

    // The handler applies from the next decoded picture; a paused player shows the current
    // picture through it again at once. An empty function removes it.
    void setFrameHandler(FrameHandler handler);

    float volume() const { return volume_; }
    void setVolume(float linearVolume);
    bool isMuted() const { return muted_; }
    void setMuted(bool muted);
    // True when the item's sound plays through an audio device (the sound is the clock).
    bool playsSound() const { return sound_ != nullptr; }
    // The time of the item being heard now, while the device plays its sound.
    std::optional<media::Time> heardSoundTime() const;

    // Since the item was set: pictures put on screen, and pictures skipped for being late
    // (by the decoder before conversion, or by the presenter).
    int presentedFrameCount() const { return presentedFrames_; }
    int droppedFrameCount() const;

  signals:
    void currentItemChanged();
    void pictureChanged();
    void playingChanged(bool playing);
    // Once each time playback reaches the end of the item.
    void didPlayToEndTime();

  private:
    void closeItem();
    // After an item was opened (or failed to): the signals, and decoding from the start.
    void itemOpened();
    void startPictures();
    void refreshPicture();
    void tick();
    bool startClock();
    void stopClock();
    void scheduleTick(media::Time nextPictureTime);
    bool takeLandingPicture();
    media::Time presentDuePictures();
    void show(media::Picture picture);
    bool picturesDone() const;
    void finish();
    void applyVolume();

    QString path_;
    Status status_ = Status::empty;
    QString errorText_;
    std::shared_ptr<const media::Asset> asset_;
    std::shared_ptr<const media::Composition> composition_;
    std::unique_ptr<media::PictureSource> pictures_;
    std::unique_ptr<SoundOutput> sound_;
    uint64_t pictureGeneration_ = 0;
    bool awaitingLanding_ = false;  // the picture of the latest seek is not on screen yet
    bool sourcesStarted_ = false;   // the decoders begin at the first tick after the item is set
    media::PlaybackClock clock_;
    QElapsedTimer soundStart_;  // runs while the pictures wait for the sound to be heard
    bool playing_ = false;
    QImage picture_;
    media::Time pictureTime_;
    QSize fitSize_;
    FrameHandler frameHandler_;
    float volume_ = 1.0f;
    bool muted_ = false;
    int presentedFrames_ = 0;
    int droppedFrames_ = 0;
    QTimer tickTimer_;
    QTimer refreshTimer_;
};
