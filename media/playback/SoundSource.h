#pragma once
// What the sound output asks of whatever hands it sound: a movie file's decoder (SoundDecoder)
// or a composition's mix (CompositionSound). Chunks of interleaved samples of the output's format
// are made on a thread of the source's own and queued; a seek restarts the queue under a new
// generation. Public members: any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "media/Time.h"

namespace media {

enum class SampleType { float32, int16 };

struct SoundFormat {
    int sampleRate = 48000;
    int channels = 2;
    SampleType sampleType = SampleType::float32;

    int bytesPerFrame() const { return channels * (sampleType == SampleType::float32 ? 4 : 2); }
};

struct SoundChunk {
    std::vector<uint8_t> bytes;  // interleaved frames of the output format
    Time start;                  // presentation time of the first frame
    uint64_t generation = 0;
};

class SoundSource {
  public:
    virtual ~SoundSource() = default;

    virtual const SoundFormat& format() const = 0;
    // Drops what is queued and makes sound from `target` on; gives the generation of its chunks.
    virtual uint64_t seek(Time target) = 0;
    // The front chunk if `accept` takes it, without waiting.
    virtual std::optional<SoundChunk> popIf(
        const std::function<bool(const SoundChunk&)>& accept) = 0;
    // True once every chunk of `generation` has been queued.
    virtual bool isFinished(uint64_t generation) const = 0;
};

}  // namespace media
