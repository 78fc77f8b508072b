#pragma once
// Plays the sound track of a movie through the default audio output device (Qt Multimedia's
// QAudioSink, fed from a SoundDecoder as room frees up) and tells how far the listener has
// heard, which is the player's sound clock. GUI thread only. The device's sink is deleted from
// the event loop (Qt's PulseAudio sink runs the loop in its destructor), so the loop must run
// once more after the last SoundOutput goes for that memory to be freed.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <functional>
#include <memory>
#include <optional>

#include "media/playback/SoundDecoder.h"

class SoundOutput {
  public:
    // Nothing when the machine has no audio output device (the player then keeps the silent
    // clock) or the track cannot be decoded.
    static std::unique_ptr<SoundOutput> open(const std::string& path,
                                             const media::AssetTrack& track);
    // The same for the sound `make` gives in the device's format (nothing: no sound), of up to
    // `channelCount` channels.
    using SourceMaker =
        std::function<std::unique_ptr<media::SoundSource>(const media::SoundFormat& format)>;
    static std::unique_ptr<SoundOutput> open(int channelCount, const SourceMaker& make);
    ~SoundOutput();

    // Begins decoding the sound (from the newest seek): nothing is decoded before.
    void start() { decoder_->start(); }
    // Drops what is buffered; the sound goes on from `time` at the next play().
    void seek(media::Time time);
    // True once sound for the current position is decoded (or the track has ended there).
    bool isPrimed();
    void play();
    void pause();
    // Hands the device as much decoded sound as it has room for. Call often while playing.
    void feed();
    // The presentation time being heard now; nothing while that is not known (before the first
    // sound is heard, and once the track is over).
    std::optional<media::Time> heardTime() const;
    void setVolume(float linearVolume);

  private:
    SoundOutput(std::unique_ptr<media::SoundSource> decoder, const QAudioDevice& device,
                const QAudioFormat& format);
    bool takeChunk();
    void stopSink();

    std::unique_ptr<media::SoundSource> decoder_;
    QAudioDevice device_;
    QAudioFormat format_;
    std::unique_ptr<QAudioSink> sink_;  // made at the first play() after a seek
    QIODevice* sinkInput_ = nullptr;    // the sink's push device while it runs
    uint64_t generation_ = 0;
    std::optional<media::SoundChunk> pending_;  // the chunk being written
    size_t pendingOffset_ = 0;
    std::optional<media::Time> firstWrittenTime_;  // the time of the sink's first byte
    float volume_ = 1.0f;
};
