#pragma once
// Every sound track of a composition played and mixed, each at its audio-mix volume, block by
// block in timeline order. One thread.
#include <memory>
#include <optional>

#include "media/AudioMix.h"
#include "media/Composition.h"
#include "media/export/AudioTrackRenderer.h"

namespace media {

class SoundMixer {
  public:
    SoundMixer(const Composition& composition, const AudioMix* mix, const AudioFormat& format);
    ~SoundMixer();

    bool empty() const { return renderers_.empty(); }
    // The sample at which the last track ends.
    int64_t endSample() const { return end_; }
    // The mixed samples [position, position + frames); positions must not go backwards.
    const PlanarBuffer& mix(int64_t position, size_t frames);
    std::optional<MediaError> error() const;

  private:
    AudioFormat format_;
    PlanarBuffer block_;
    std::vector<std::unique_ptr<AudioTrackRenderer>> renderers_;
    std::vector<const AudioMixInputParameters*> parameters_;
    int64_t end_ = 0;
};

}  // namespace media
