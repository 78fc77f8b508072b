/*
 * Plays one file or composition from a single-shot timer, with a media clock deciding which
 * picture is due. Setting an item closes the old one, opens picture and sound sources and
 * schedules a tick; the first tick starts those sources. Each seek of the pictures yields a
 * generation number, and pictures of another generation are discarded. The clock stands until the
 * wait for the seek's landing picture is over and the sound is primed and heard, or has taken too
 * long. From then on tick() corrects the clock by the sound, shows what is due and ends playback
 * when both time and pictures have run out.
 */
#include "platform/player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/playback/CompositionPictures.h"
#include "media/playback/CompositionSound.h"
#include "media/playback/PictureDecoder.h"
#include "platform/player/SoundOutput.h"

namespace {

// The longest wait between two ticks while playing: sound feeding and the end check.
constexpr int kLongestTickMilliseconds = 10;
// The longest wait for a starting sound output to be heard before the pictures go without it.
constexpr int kSoundStartLimitMilliseconds = 500;
// A resize settles before a paused picture is decoded again at the new size.
constexpr int kRefreshDelayMilliseconds = 100;

// A QImage that owns the decoded picture's pixels: no copy on the way to the screen.
QImage imageOwning(media::RgbaImage image) {
    // Moved to the heap so the pixels keep their address for as long as a QImage shares them. The
    // cleanup function runs when the last of those copies goes.
    auto* owned = new media::RgbaImage(std::move(image));
    return QImage(
        owned->pixels.data(), owned->width, owned->height, owned->bytesPerLine(),
        QImage::Format_RGBA8888, [](void* info) { delete static_cast<media::RgbaImage*>(info); },
        owned);
}

// Copies row by row because the source's lines may be spaced differently from the target's. The
// width has to be set before bytesPerLine() is used for the buffer's size.
void copyInto(const QImage& source, media::RgbaImage& target) {
    QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    target.width = rgba.width();
    target.height = rgba.height();
    target.pixels.resize(static_cast<size_t>(target.bytesPerLine()) * target.height);
    for (int y = 0; y < target.height; ++y) {
        std::memcpy(target.pixels.data() + static_cast<size_t>(y) * target.bytesPerLine(),
                    rgba.constScanLine(y), static_cast<size_t>(target.bytesPerLine()));
    }
}

// An empty handler gives an empty processor. The returned function holds its own copy of the
// handler, so replacing the player's handler does not change one already handed out.
media::PictureProcessor processorFor(const Player::FrameHandler& handler) {
    if (!handler) {
        return {};
    }
    return [handler](media::RgbaImage& image, media::Time) {
        // The handler sees the decoded pixels themselves: changes in place cost no copy.
        QImage picture(image.pixels.data(), image.width, image.height, image.bytesPerLine(),
                       QImage::Format_RGBA8888);
        // constBits() does not detach, so this is the address of the decoded buffer itself and can
        // be compared after the handler returns.
        const uchar* decodedPixels = picture.constBits();
        handler(picture);
        if (picture.isNull()) {
            return;  // nothing usable came back: show the picture as decoded
        }
        // The same address, format and size mean the handler drew in place and the result is
        // already in `image`. Otherwise it put another picture there, say 640x360 for a 1280x720
        // original, and the pixels and the new size are copied back.
        if (picture.constBits() != decodedPixels || picture.format() != QImage::Format_RGBA8888 ||
            picture.width() != image.width || picture.height() != image.height) {
            copyInto(picture, image);
        }
    };
}

}  // namespace

Player::Player(QObject* parent) : QObject(parent) {
    // Single shot, because each tick picks the delay to the next one; precise, because those
    // delays are only a few milliseconds.
    tickTimer_.setSingleShot(true);
    tickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer_, &QTimer::timeout, this, &Player::tick);
    refreshTimer_.setSingleShot(true);
    // Each start() restarts the interval, so a run of resizes leads to one refresh after the last
    // of them.
    refreshTimer_.setInterval(kRefreshDelayMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, this, &Player::refreshPicture);
}

Player::Player(const QString& path, QObject* parent) : Player(parent) {
    // The delegated constructor has connected the timers by now. The signals sent from here reach
    // nobody, as no one can have connected to this object yet; callers read the state instead.
    replaceCurrentItem(path);
}

Player::~Player() {
    closeItem();
}

// Returns to the empty state without any signal. playing_ is left alone on purpose: itemOpened()
// needs it to decide whether playback carries over to the next item. Volume, mute, fit size and
// frame handler also outlive the item.
void Player::closeItem() {
    tickTimer_.stop();
    refreshTimer_.stop();
    sound_.reset();
    pictures_.reset();  // joins the decoding thread
    asset_.reset();
    composition_.reset();
    status_ = Status::empty;
    errorText_.clear();
    picture_ = QImage();
    pictureTime_ = {};
    awaitingLanding_ = false;
    clock_ = media::PlaybackClock();
    soundStart_.invalidate();
    sourcesStarted_ = false;
    presentedFrames_ = 0;
    droppedFrames_ = 0;
}

// An empty path just leaves the player empty. A file without video tracks can still become ready,
// but one whose video cannot be opened fails as a whole, with the error's text kept.
void Player::replaceCurrentItem(const QString& path) {
    closeItem();
    path_ = path;
    if (!path.isEmpty()) {
        media::MediaError error;
        std::string file = path.toStdString();
        asset_ = media::Asset::open(file, &error);
        std::vector<media::AssetTrack> videos =
            asset_ ? asset_->tracksWithMediaType(media::MediaType::video)
                   : std::vector<media::AssetTrack>{};
        if (asset_ && !videos.empty()) {
            pictures_ = media::PictureDecoder::open(file, videos.front(), &error);
            startPictures();
        }
        if (asset_ && (videos.empty() || pictures_)) {
            status_ = Status::readyToPlay;
            std::vector<media::AssetTrack> sounds =
                asset_->tracksWithMediaType(media::MediaType::audio);
            if (!sounds.empty()) {
                // Sound is optional: the status is already readyToPlay, and a null output only
                // means that the item plays silently.
                sound_ = SoundOutput::open(file, sounds.front());
                applyVolume();
            }
        } else {
            asset_.reset();
            status_ = Status::failed;
            errorText_ = QString::fromStdString(error.localizedDescription);
        }
    }
    itemOpened();
}

void Player::startPictures() {
    if (pictures_) {
        // Fit box and processor are set before the seek, so the first pictures already come out at
        // the right size and processed.
        pictures_->setFitBox(
            {static_cast<double>(fitSize_.width()), static_cast<double>(fitSize_.height())});
        pictures_->setProcessor(processorFor(frameHandler_));
        // The first pictures, from the start; the source begins at the first tick, so a seek
        // made before then replaces this one at no cost.
        pictureGeneration_ =
            pictures_->seek(media::kCMTimeZero, media::kCMTimeZero, media::kCMTimeZero);
        awaitingLanding_ = true;
    }
}

namespace {

// The channels of the first sound a composition plays; stereo when it names none.
int channelCountOf(const media::Composition& composition) {
    for (const media::CompositionTrack* track :
         composition.tracksWithMediaType(media::MediaType::audio)) {
        for (const media::CompositionSegment& segment : track->segments()) {
            // Empty edits have no source to ask. A track that begins with an empty edit followed
            // by a mono segment therefore gives 1.
            if (!segment.isEmptyEdit() && segment.sourceTrack.channelCount > 0) {
                return segment.sourceTrack.channelCount;
            }
        }
    }
    return 2;
}

}  // namespace

// The counterpart for compositions. A null composition leaves the player empty; one whose pictures
// cannot be opened is released again and the status becomes failed.
void Player::replaceCurrentItem(std::shared_ptr<const media::Composition> composition,
                                std::shared_ptr<const media::ReversedPictureReader> reversed,
                                std::shared_ptr<const std::vector<media::Time>> builtTimes) {
    closeItem();
    path_.clear();
    composition_ = std::move(composition);
    if (composition_) {
        media::MediaError error;
        pictures_ = media::CompositionPictures::open(composition_, std::move(reversed),
                                                     std::move(builtTimes), &error);
        if (pictures_) {
            startPictures();
            status_ = Status::readyToPlay;
            if (!composition_->tracksWithMediaType(media::MediaType::audio).empty()) {
                // The output supplies the format and the lambda opens the composition's sound in
                // it, so both sides agree on the samples.
                sound_ = SoundOutput::open(
                    channelCountOf(*composition_), [&](const media::SoundFormat& format) {
                        return std::unique_ptr<media::SoundSource>(
                            media::CompositionSound::open(composition_, nullptr, format));
                    });
                applyVolume();
            }
        } else {
            composition_.reset();
            status_ = Status::failed;
            errorText_ = QString::fromStdString(error.localizedDescription);
        }
    }
    itemOpened();
}

void Player::itemOpened() {
    // A player that was playing goes on with a ready item without a playingChanged signal; with an
    // empty or failed item it stops and says so.
    if (playing_ && status_ != Status::readyToPlay) {
        playing_ = false;
        emit playingChanged(false);
    }
    emit currentItemChanged();
    emit pictureChanged();
    if (status_ == Status::readyToPlay) {
        // Runs from the event loop, after the caller's own seeks and settings, and also while
        // paused, so that the first picture appears.
        tickTimer_.start(0);
    }
}

// Does nothing at the end of the item, so a replay needs a seek first; an item of zero duration
// never plays. Ticks at once instead of waiting for the timer, although the clock may start only
// some ticks later.
void Player::play() {
    if (playing_ || status_ != Status::readyToPlay || currentTime() >= duration()) {
        return;
    }
    playing_ = true;
    emit playingChanged(true);
    tick();
}

void Player::pause() {
    if (!playing_) {
        return;
    }
    playing_ = false;
    stopClock();
    if (sound_) {
        sound_->pause();
    }
    // While a seek's picture is still awaited the ticks go on, otherwise a paused player would
    // keep showing the old picture.
    if (!awaitingLanding_) {
        tickTimer_.stop();
    }
    emit playingChanged(false);
}

media::Time Player::currentTime() const {
    if (status_ != Status::readyToPlay) {
        return media::kCMTimeZero;
    }
    // The clock can run a little past the end between two ticks; callers never see more than the
    // duration.
    return std::clamp(clock_.now(), media::kCMTimeZero, duration());
}

media::Time Player::duration() const {
    if (composition_) {
        return composition_->duration();
    }
    return asset_ ? asset_->duration() : media::kCMTimeZero;
}

void Player::seek(media::Time time) {
    seek(time, media::kCMTimeZero, media::kCMTimeZero);
}

void Player::seek(media::Time time, media::Time toleranceBefore, media::Time toleranceAfter) {
    if (status_ != Status::readyToPlay || !time.isValid()) {
        return;
    }
    // A target outside the item moves to its nearest end: 12 s in a 10 s item becomes 10 s.
    time = std::clamp(time, media::kCMTimeZero, duration());
    // Only the clock stops. playing_ stays as it was, so a playing item resumes through
    // startClock() once picture and sound of the new position are ready.
    stopClock();
    clock_.set(time);
    if (pictures_) {
        // The new generation makes pictures still queued from before the seek recognisable as
        // stale.
        pictureGeneration_ = pictures_->seek(time, toleranceBefore, toleranceAfter);
        awaitingLanding_ = true;
    }
    if (sound_) {
        sound_->seek(time);
    }
    // Restarts a pending timer, so several seeks in a row share one tick, which looks for the last
    // one's picture.
    tickTimer_.start(0);
}

std::optional<media::Time> Player::heardSoundTime() const {
    return sound_ && playing_ ? sound_->heardTime() : std::nullopt;
}

int Player::droppedFrameCount() const {
    // Adds pictures dropped here as too late to those the source skipped itself. Both belong to
    // the current item.
    return droppedFrames_ + (pictures_ ? pictures_->skippedPictureCount() : 0);
}

namespace {

QSize rounded(media::Size size) {
    // Rounds rather than truncates: 1079.6 becomes 1080, where a plain cast would give 1079.
    return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

}  // namespace

QSize Player::presentationSizeOf(const media::Composition& composition) {
    std::vector<const media::CompositionTrack*> videos =
        composition.tracksWithMediaType(media::MediaType::video);
    if (videos.empty()) {
        return {};
    }
    // The size after the track's preferred transform, as the picture is to be shown, not as it is
    // stored. The first video track decides.
    return rounded(videos.front()->preferredTransform.apply(videos.front()->naturalSize()));
}

QSize Player::presentationSize() const {
    if (composition_) {
        return presentationSizeOf(*composition_);
    }
    if (!asset_) {
        return {};
    }
    std::vector<media::AssetTrack> videos = asset_->tracksWithMediaType(media::MediaType::video);
    if (videos.empty()) {
        return {};
    }
    return rounded(videos.front().preferredTransform.apply(videos.front().naturalSize));
}

void Player::setPictureFitSize(QSize size) {
    if (size == fitSize_) {
        return;
    }
    fitSize_ = size;
    if (pictures_) {
        pictures_->setFitBox(
            {static_cast<double>(size.width()), static_cast<double>(size.height())});
        // During playback the following pictures bring the new size by themselves; a standing
        // picture has to be decoded again, once the resizing settles.
        if (!playing_) {
            refreshTimer_.start();
        }
    }
}

void Player::setFrameHandler(FrameHandler handler) {
    frameHandler_ = std::move(handler);
    if (pictures_) {
        pictures_->setProcessor(processorFor(frameHandler_));
        if (!playing_) {
            refreshPicture();
        }
    }
}

void Player::refreshPicture() {
    // Playback may have begun during the refresh delay, so this is checked again. Seeking to the
    // current time decodes the same picture with the present fit box and handler.
    if (!playing_ && pictures_) {
        seek(currentTime());
    }
}

void Player::setVolume(float linearVolume) {
    volume_ = std::clamp(linearVolume, 0.0f, 1.0f);
    applyVolume();
}

void Player::setMuted(bool muted) {
    muted_ = muted;
    applyVolume();
}

void Player::applyVolume() {
    if (sound_) {
        // Muting sends 0 but keeps volume_, so unmuting brings back the last volume, even one set
        // while muted.
        sound_->setVolume(muted_ ? 0.0f : volume_);
    }
}

// One step of the player. The order matters: the landing picture comes before the clock may start,
// and the clock is corrected by the sound before due pictures are chosen.
void Player::tick() {
    if (status_ != Status::readyToPlay) {
        return;
    }
    if (!sourcesStarted_) {
        // The first tick after the item was set: the seeks and settings made since cost nothing.
        sourcesStarted_ = true;
        if (pictures_) {
            pictures_->start();
        }
        if (sound_) {
            sound_->start();
        }
    }
    if (awaitingLanding_) {
        takeLandingPicture();
    }
    media::Time nextPictureTime;
    if (playing_) {
        if (!clock_.isRunning() && !startClock()) {
            // No picture time is known yet, so this tries again after the longest delay.
            scheduleTick(nextPictureTime);
            return;
        }
        if (sound_) {
            sound_->feed();
            if (std::optional<media::Time> heard = sound_->heardTime()) {
                clock_.follow(*heard);
            }
        }
        if (pictures_) {
            // Given after the sound's correction, so the source judges lateness by the same time
            // as the pictures shown below.
            pictures_->setPresentationClock(clock_.now());
        }
        nextPictureTime = presentDuePictures();
        // Both are needed: the last pictures may still be on their way when the time is up, and
        // the sound may outlast the pictures.
        if (clock_.now() >= duration() && picturesDone()) {
            finish();
            return;
        }
    }
    // A paused player with nothing awaited schedules no tick and stays idle until the next seek or
    // play().
    if (playing_ || awaitingLanding_) {
        scheduleTick(nextPictureTime);
    }
}

void Player::stopClock() {
    clock_.stop();
    // Forgets a start under way, so the next startClock() calls play() on the sound again.
    soundStart_.invalidate();
    if (pictures_) {
        pictures_->setPresentationClock(std::nullopt);  // nothing is late while it stands
    }
}

// Called on each tick until it succeeds. soundStart_ carries the state between the calls: while it
// is valid, the sound has been told to play and only its being heard is awaited.
bool Player::startClock() {
    // Start only with the picture and the sound of this position at hand.
    if (awaitingLanding_ || (sound_ && !sound_->isPrimed())) {
        return false;
    }
    if (sound_) {
        if (!soundStart_.isValid()) {
            sound_->play();
            soundStart_.start();
        }
        sound_->feed();
        // Pictures start with the sound that the device has begun to play, not before it.
        std::optional<media::Time> heard = sound_->heardTime();
        // After 500 ms without a heard time the clock starts from its own position, so a silent
        // device cannot hold up the pictures.
        if (!heard && soundStart_.elapsed() < kSoundStartLimitMilliseconds) {
            return false;
        }
        if (heard) {
            // Never steps back behind the picture on screen: with 2.98 s heard and the clock at
            // 3.00 s, it starts at 3.00 s.
            clock_.set(std::max(*heard, clock_.now()));
        }
    }
    soundStart_.invalidate();
    clock_.start();
    return true;
}

void Player::scheduleTick(media::Time nextPictureTime) {
    int delay = kLongestTickMilliseconds;
    if (nextPictureTime.isValid() && clock_.isRunning()) {
        // Rounded up so that the tick does not come before the picture is due: 3.2 ms waits 4. A
        // picture 33 ms away still waits only 10, to keep the sound fed, and an overdue one waits
        // 1.
        double milliseconds = (nextPictureTime - clock_.now()).seconds() * 1000.0;
        delay = std::clamp(static_cast<int>(std::ceil(milliseconds)), 1, kLongestTickMilliseconds);
    }
    tickTimer_.start(delay);
}

bool Player::takeLandingPicture() {
    if (!pictures_) {
        awaitingLanding_ = false;
        return false;
    }
    // Finished before looking: a landing picture queued meanwhile is then still found.
    bool finished = pictures_->isDrained(pictureGeneration_);
    std::optional<media::Picture> landed = pictures_->popIf(
        [&](const media::Picture& picture) { return picture.generation == pictureGeneration_; });
    if (!landed) {
        // When the source is drained and has no picture for this seek, the waiting ends, so that
        // playback can start without one.
        awaitingLanding_ = !finished;
        return false;
    }
    awaitingLanding_ = false;
    // With a tolerance, a seek to 5.0 s may land at 4.8 s; clock and sound then both move to 4.8 s
    // to stay together.
    if (landed->landing && *landed->landing != clock_.now()) {
        // A seek within tolerance landed beside its target: go on from the picture's time.
        clock_.set(*landed->landing);
        if (sound_) {
            sound_->seek(*landed->landing);
        }
    }
    show(std::move(*landed));
    return true;
}

// Shows the latest due picture and returns the time of the next one, invalid when none is queued.
// At 100 ms with 40, 80 and 120 queued, 40 is popped, then 80 replaces it and 40 counts as
// dropped; 120 is refused, 80 is shown and 120 is returned.
media::Time Player::presentDuePictures() {
    if (!pictures_) {
        return {};
    }
    const media::Time now = clock_.now();
    media::Time nextPictureTime;
    std::optional<media::Picture> due;
    while (std::optional<media::Picture> picture =
               pictures_->popIf([&](const media::Picture& candidate) {
                   // Noted even when the picture is refused, which is how the loop learns the next
                   // time; a picture that is taken clears it again below.
                   nextPictureTime = candidate.time;
                   return candidate.generation != pictureGeneration_ || candidate.time <= now;
               })) {
        nextPictureTime = {};
        if (picture->generation != pictureGeneration_) {
            // Left over from before a seek, so it is not counted as dropped.
            continue;
        }
        if (due) {
            ++droppedFrames_;  // a later picture is due as well: this one is too late
        }
        due = std::move(picture);
    }
    if (due) {
        show(std::move(*due));
    }
    return nextPictureTime;
}

void Player::show(media::Picture picture) {
    // Only the image is moved out; the time is still valid on the next line. Landing pictures come
    // through here too and count as presented.
    picture_ = imageOwning(std::move(picture.image));
    pictureTime_ = picture.time;
    ++presentedFrames_;
    emit pictureChanged();
}

bool Player::picturesDone() const {
    // Without pictures this is true at once, so a sound-only item ends by the clock alone.
    return !pictures_ || pictures_->isDrained(pictureGeneration_);
}

// Pins the clock to the exact end, so play() refuses until someone seeks. All state is settled
// before the signals go out and tick() returns right afterwards, so a slot on didPlayToEndTime can
// seek to the start and play again.
void Player::finish() {
    playing_ = false;
    stopClock();
    clock_.set(duration());
    if (sound_) {
        sound_->pause();
    }
    tickTimer_.stop();
    emit playingChanged(false);
    emit didPlayToEndTime();
}
