/*
 * Opens the default audio device, has a decoder made for the format settled on, and moves decoded
 * chunks into the device's sink. Opening settles the format first, since the decoder must produce
 * exactly what the sink takes. After that, a seek discards the sink and the held chunk, play()
 * makes a new sink or resumes the suspended one, and repeated feed() calls fill it. The heard time
 * is the time of the first sample written to the current sink plus what that sink has processed,
 * so both restart together at a seek.
 */
#include "platform/player/SoundOutput.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <algorithm>

namespace {

// Enough for the GUI thread to be busy for a while without the sound breaking up.
constexpr int kDeviceBufferMilliseconds = 250;

}  // namespace

std::unique_ptr<SoundOutput> SoundOutput::open(const std::string& path,
                                               const media::AssetTrack& track) {
    return open(track.channelCount, [&](const media::SoundFormat& format) {
        return std::unique_ptr<media::SoundSource>(media::SoundDecoder::open(path, track, format));
    });
}

std::unique_ptr<SoundOutput> SoundOutput::open(int channelCount, const SourceMaker& make) {
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return nullptr;
    }
    QAudioFormat format = device.preferredFormat();
    format.setSampleRate(format.sampleRate() > 0 ? format.sampleRate() : 48000);
    // One or two channels only: a six-channel track is asked for as stereo, and a count of 0
    // becomes mono.
    format.setChannelCount(std::clamp(channelCount, 1, 2));
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format.setSampleFormat(QAudioFormat::Int16);
    }
    media::SoundFormat decoded{format.sampleRate(), format.channelCount(),
                               format.sampleFormat() == QAudioFormat::Float
                                   ? media::SampleType::float32
                                   : media::SampleType::int16};
    std::unique_ptr<media::SoundSource> decoder = make(decoded);
    if (!decoder) {
        return nullptr;
    }
    return std::unique_ptr<SoundOutput>(new SoundOutput(std::move(decoder), device, format));
}

SoundOutput::SoundOutput(std::unique_ptr<media::SoundSource> decoder, const QAudioDevice& device,
                         const QAudioFormat& format)
    : decoder_(std::move(decoder)), device_(device), format_(format) {}

SoundOutput::~SoundOutput() {
    stopSink();
}

void SoundOutput::stopSink() {
    if (sink_) {
        sink_->stop();
        // Qt's PulseAudio sink runs the event loop in its destructor; doing that inside a seek
        // or a widget's destructor would re-enter code that is half-way through. Delete it from
        // the event loop instead (at once when the application is already going away).
        if (QCoreApplication::closingDown()) {
            sink_.reset();
        } else {
            sink_.release()->deleteLater();
        }
    }
    // The push device belongs to the sink, so the pointer must go with it; feed() then does
    // nothing until play() makes another.
    sinkInput_ = nullptr;
    firstWrittenTime_.reset();
}

void SoundOutput::seek(media::Time time) {
    stopSink();
    pending_.reset();
    generation_ = decoder_->seek(time);
}

bool SoundOutput::takeChunk() {
    // Chunks left from before the newest seek carry another generation number and are not taken.
    pending_ = decoder_->popIf(
        [&](const media::SoundChunk& chunk) { return chunk.generation == generation_; });
    pendingOffset_ = 0;
    return pending_.has_value();
}

bool SoundOutput::isPrimed() {
    // The order matters: a chunk already held is kept, because takeChunk() overwrites pending_. A
    // chunk taken here waits for feed() to write it.
    return pending_ || takeChunk() || decoder_->isFinished(generation_);
}

void SoundOutput::play() {
    if (!sink_) {
        sink_ = std::make_unique<QAudioSink>(device_, format_);
        // bytesForDuration() counts in microseconds, hence the factor 1000: at 48000 Hz in stereo
        // float, 250 ms is 12000 frames of 8 bytes, 96000 bytes. The size must be set before
        // start() to take effect.
        sink_->setBufferSize(format_.bytesForDuration(kDeviceBufferMilliseconds * 1000));
        sink_->setVolume(static_cast<qreal>(volume_));
        sinkInput_ = sink_->start();
    } else {
        sink_->resume();
    }
    feed();
}

void SoundOutput::pause() {
    if (sink_) {
        sink_->suspend();
    }
}

void SoundOutput::feed() {
    if (!sinkInput_) {
        return;
    }
    // With 8-byte frames, 1003 free bytes count as 1000 below.
    const int bytesPerFrame = decoder_->format().bytesPerFrame();
    while (pending_ || takeChunk()) {
        // Whole frames only, so the channels never slip.
        qint64 room = sink_->bytesFree() / bytesPerFrame * bytesPerFrame;
        if (room <= 0) {
            return;
        }
        if (!firstWrittenTime_) {
            auto framesIn = static_cast<int64_t>(pendingOffset_ / bytesPerFrame);
            firstWrittenTime_ = pending_->start + media::Time{framesIn, format_.sampleRate()};
        }
        const std::vector<uint8_t>& bytes = pending_->bytes;
        qint64 count = std::min<qint64>(room, static_cast<qint64>(bytes.size() - pendingOffset_));
        qint64 written =
            sinkInput_->write(reinterpret_cast<const char*>(bytes.data() + pendingOffset_), count);
        // The chunk and its offset stay as they are, so the next feed() goes on from the same
        // byte.
        if (written <= 0) {
            return;
        }
        pendingOffset_ += static_cast<size_t>(written);
        if (pendingOffset_ >= bytes.size()) {
            pending_.reset();
        }
    }
}

std::optional<media::Time> SoundOutput::heardTime() const {
    // A suspended sink, or one that has run out of data, is not in the active state and gives no
    // time.
    if (!sink_ || !firstWrittenTime_ || sink_->state() != QAudio::ActiveState) {
        return std::nullopt;
    }
    qint64 heardMicroseconds = sink_->processedUSecs();
    if (heardMicroseconds <= 0) {
        return std::nullopt;  // the device has not begun to play
    }
    // For example, a first sample at 2 s and 500000 microseconds processed give 2.5 s.
    return *firstWrittenTime_ + media::Time{heardMicroseconds, 1000000};
}

void SoundOutput::setVolume(float linearVolume) {
    // Kept as well as applied, because each sink made by play() starts from this value.
    volume_ = linearVolume;
    if (sink_) {
        sink_->setVolume(static_cast<qreal>(linearVolume));
    }
}
