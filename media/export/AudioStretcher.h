#pragma once
// Changes the length of a stream of sound without changing its pitch (Rubber Band, real-time
// engine, so memory stays bounded whatever the length). Gives exactly `outputFrames` samples
// in all. One thread.
#include <memory>

#include "media/export/AudioFormat.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace media {

class AudioStretcher {
  public:
    // `timeRatio` = output length / input length.
    AudioStretcher(const AudioFormat& format, double timeRatio, int64_t outputFrames);
    ~AudioStretcher();

    // Feeds input; `final` marks the last call. Appends what is ready to `output`.
    void process(const PlanarBuffer& input, size_t frames, bool final, PlanarBuffer& output);

  private:
    void collect(PlanarBuffer& output);

    AudioFormat format_;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    int64_t toDiscard_ = 0;  // the engine's start delay
    int64_t remaining_ = 0;  // output samples still owed
    size_t maxBlock_ = 1024;
    bool finished_ = false;
};

}  // namespace media
