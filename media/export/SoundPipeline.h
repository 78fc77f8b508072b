#pragma once
// The export's sound, mixed and AAC-encoded on a thread of its own so that it runs beside the
// picture encoder. Encoded packets wait in a bounded queue (the thread blocks when the muxer
// has not taken them yet), so the sound runs at most a few seconds ahead of the pictures.
#include <atomic>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/export/AudioEncoder.h"
#include "media/export/SoundMixer.h"

namespace media {

class SoundPipeline {
  public:
    static constexpr size_t kQueueCapacity = 128;  // about three seconds of AAC at 44.1 kHz

    SoundPipeline(const Composition& composition, const AudioMix* mix, AudioEncoder& encoder,
                  const AudioFormat& format, const std::atomic<bool>& cancelled);
    ~SoundPipeline();

    void start();
    // Encoded packets in order (times in the encoder's base); null at the end.
    PacketPtr next() { return queue_.pop().value_or(nullptr); }
    double endSeconds() const;
    std::optional<MediaError> error() const;

  private:
    void run();

    SoundMixer mixer_;
    AudioEncoder& encoder_;
    AudioFormat format_;
    const std::atomic<bool>& cancelled_;
    BoundedQueue<PacketPtr> queue_{kQueueCapacity};
    std::thread thread_;
    mutable std::mutex errorMutex_;
    std::optional<MediaError> error_;
};

}  // namespace media
