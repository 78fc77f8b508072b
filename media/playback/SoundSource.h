#pragma once
// What the sound output asks of whatever hands it sound: a movie file's decoder (SoundDecoder)
// or a composition's mix (CompositionSound). Each makes chunks of interleaved samples of the
// output's format on the thread of its own DecodeWorker, which it keeps as its last member and
// hands to this base; a seek restarts the worker's queue under a new generation. Public members:
// any thread.
#include <cstdint>
#include <optional>
#include <vector>

#include "media/Time.h"
#include "media/playback/DecodeWorker.h"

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
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    const SoundFormat& format() const { return format_; }
    // Begins decoding, from the newest seek posted before (or from the start); nothing before.
    void start() { queued_.start(); }
    // Drops what is queued and makes sound from `target` on; gives the generation of its chunks.
    uint64_t seek(Time target) { return queued_.seek(target, kCMTimeZero, kCMTimeZero); }
    // The front chunk if `accept` takes it, without waiting.
    template <typename Predicate>
    std::optional<SoundChunk> popIf(Predicate accept) {
        return queued_.popIf(accept);
    }
    // True once every chunk of `generation` has been queued.
    bool isFinished(uint64_t generation) const { return queued_.isFinished(generation); }

  protected:
    // `worker` is the subclass's member, not yet made: only kept here.
    SoundSource(DecodeWorker<SoundChunk>& worker, const SoundFormat& format)
        : format_(format), queued_(worker) {}

    SoundFormat format_;

  private:
    DecodeWorker<SoundChunk>& queued_;
};

}  // namespace media
