#pragma once
// The export's sound, mixed (each track stretched to its place) on one thread of its own and
// AAC-encoded on another, so that stretching and encoding run side by side and beside the
// picture encoder. Both hand-overs are bounded queues whose producer blocks while they are full:
// mixed blocks wait for the encoder (about half a second of them), encoded packets for the muxer
// (a few seconds), so the sound runs at most a few seconds ahead of the pictures.
#include <atomic>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/export/AudioEncoder.h"
#include "media/export/EncodedSound.h"
#include "media/export/SoundMixer.h"

namespace media {

class SoundPipeline final : public EncodedSound {
  public:
    static constexpr size_t kQueueCapacity = 128;  // about three seconds of AAC at 44.1 kHz
    static constexpr size_t kMixedCapacity = 24;   // blocks of the encoder's frame size

    SoundPipeline(const Composition& composition, const AudioMix* mix, AudioEncoder& encoder,
                  const AudioFormat& format, const std::atomic<bool>& cancelled);
    ~SoundPipeline() override;

    void start() override;
    PacketPtr next() override { return queue_.pop().value_or(nullptr); }
    double endSeconds() const override;
    std::optional<MediaError> error() const override;

  private:
    void mixAll();
    void encodeAll();
    void fail(const MediaError& error);

    SoundMixer mixer_;
    AudioEncoder& encoder_;
    AudioFormat format_;
    const std::atomic<bool>& cancelled_;
    BoundedQueue<PlanarBuffer> mixed_{kMixedCapacity};
    BoundedQueue<PacketPtr> queue_{kQueueCapacity};
    std::thread mixing_;
    std::thread encoding_;
    mutable std::mutex errorMutex_;
    std::optional<MediaError> error_;
};

}  // namespace media
