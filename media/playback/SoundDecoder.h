#pragma once
// Decodes the sound track of a movie on a thread of its own into interleaved samples of the
// output's format, cut at the seek target, and queues them for the sound output.
// Queue policy: at most kQueueCapacity chunks (one decoded frame each, about 20 ms for AAC)
// wait; the thread waits while the queue is full; a seek empties it. Public members: any thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/Asset.h"
#include "media/StreamDecoder.h"
#include "media/playback/DecodeWorker.h"
#include "media/playback/SoundSource.h"

namespace media {

class SoundDecoder final : public SoundSource, private DecodeWorker<SoundChunk>::Steps {
  public:
    static constexpr size_t kQueueCapacity = 32;

    // Decodes `track` of the file from its beginning (from start() on); nothing (and `error`
    // filled) when the track cannot be decoded.
    static std::unique_ptr<SoundDecoder> open(const std::string& path, const AssetTrack& track,
                                              const SoundFormat& format,
                                              MediaError* error = nullptr);
    ~SoundDecoder() override = default;

    std::optional<MediaError> error() const;

  private:
    SoundDecoder(std::unique_ptr<StreamDecoder> decoder, const SoundFormat& format);
    void position(const SeekRequest& request) override;
    DecodeStep decodeNext(const SeekRequest& request) override;
    bool configureResampler(const AVFrame& frame);

    struct ChannelLayout {
        AVChannelLayout layout{};
        ~ChannelLayout() { av_channel_layout_uninit(&layout); }
    };

    // Decoder thread state.
    std::unique_ptr<StreamDecoder> decoder_;
    SwrPtr resampler_;
    ChannelLayout input_;
    int inputRate_ = 0;
    int inputFormat_ = -1;

    mutable std::mutex mutex_;
    std::optional<MediaError> error_;

    DecodeWorker<SoundChunk> worker_{*this, kQueueCapacity};  // last: its thread ends first
};

}  // namespace media
