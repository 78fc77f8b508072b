#pragma once
// Plays the sound of a composition for the preview through the export's own mixer
// (media/export/SoundMixer: each track's segments stretched to their place with the pitch kept,
// reversed ones read backwards, the tracks mixed at their volumes): from each seek on, over what
// remains of the composition, in chunks of interleaved samples of the output's format at their
// composition times. Public members: any thread.
#include <memory>
#include <mutex>
#include <optional>

#include "media/AudioMix.h"
#include "media/Composition.h"
#include "media/export/SoundMixer.h"
#include "media/playback/DecodeWorker.h"
#include "media/playback/SoundSource.h"

namespace media {

class CompositionSound final : public SoundSource, private DecodeWorker<SoundChunk>::Steps {
  public:
    static constexpr size_t kQueueCapacity = 32;
    static constexpr size_t kChunkFrames = 1024;

    // At the composition's start (from start() on); nothing (and `error` filled) when it has no
    // sound or the format is not valid. `mix` (may be null) sets the tracks' volumes.
    static std::unique_ptr<CompositionSound> open(std::shared_ptr<const Composition> composition,
                                                  std::shared_ptr<const AudioMix> mix,
                                                  const SoundFormat& format,
                                                  MediaError* error = nullptr);
    ~CompositionSound() override = default;

    std::optional<MediaError> error() const;

  private:
    CompositionSound(std::shared_ptr<const Composition> composition,
                     std::shared_ptr<const AudioMix> mix, const SoundFormat& format);
    void position(const SeekRequest& request) override;
    DecodeStep decodeNext(const SeekRequest& request) override;
    void interleave(const PlanarBuffer& mixed, size_t frames, std::vector<uint8_t>& bytes) const;

    // Decoder thread state.
    std::shared_ptr<const Composition> composition_;
    std::shared_ptr<const AudioMix> mix_;
    std::shared_ptr<Composition> rest_;  // what remains from the seek on, read by the mixer
    std::unique_ptr<SoundMixer> mixer_;
    Time origin_;
    int64_t cursor_ = 0;  // the next sample of `rest_`

    mutable std::mutex mutex_;
    std::optional<MediaError> error_;

    DecodeWorker<SoundChunk> worker_{*this, kQueueCapacity};  // last: its thread ends first
};

}  // namespace media
