#pragma once
// Changes the length of a stream of sound without changing its pitch. Gives exactly
// `outputFrames` samples in all, with memory bounded whatever the length. At one ratio it runs
// Velora's own phase-locked vocoder (PhaseLockedStretcher); along a curve Rubber Band's real-time
// engine, which follows the curve's map of input samples to output samples (see StretchCurve).
// One thread.
#include <functional>
#include <memory>

#include "media/export/AudioFormat.h"
#include "media/export/PhaseLockedStretcher.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace media {

// How the stretcher is made to follow a curve. bench/curve measures both on clicks along every
// preset: the ratio set per block lands them within 16 ms of the map (5 ms on average), the
// key-frame map within 64 ms (20 ms), late the more the slower; so exports set the ratio per
// block, and the key-frame map stays for that comparison.
enum class CurveFollowing {
    keyFrameMap,    // offline engine: a study pass, then the map given as key frames
    perBlockRatio,  // real-time engine: the ratio set from the map before every small block
};

// A stretch whose ratio varies along the sound.
struct StretchCurve {
    // Output sample (from the start) at which input sample `inputSample` plays; increasing.
    std::function<double(double inputSample)> outputSampleFor;
    int64_t inputFrames = 0;
    CurveFollowing following = CurveFollowing::perBlockRatio;
    // For the key-frame map's study pass: appends up to `frames` input samples to the buffer and
    // gives how many (0 at the end). The same input as process() will be given afterwards.
    std::function<size_t(PlanarBuffer&, size_t frames)> readForStudy;
};

class AudioStretcher {
  public:
    // `timeRatio` = output length / input length.
    AudioStretcher(const AudioFormat& format, double timeRatio, int64_t outputFrames);
    AudioStretcher(const AudioFormat& format, StretchCurve curve, int64_t outputFrames);
    ~AudioStretcher();

    // Feeds input; `final` marks the last call. Appends what is ready to `output`.
    void process(const PlanarBuffer& input, size_t frames, bool final, PlanarBuffer& output);

  private:
    // Feeds the real-time engine its start pad and notes the start delay to drop.
    void padStart();
    void study();
    // Sets the ratio for the block of input samples [from, to).
    void followCurve(int64_t from, int64_t to);
    void collect(PlanarBuffer& output);

    AudioFormat format_;
    std::unique_ptr<PhaseLockedStretcher> steady_;  // at one ratio
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    StretchCurve curve_;
    int64_t toDiscard_ = 0;  // the engine's start delay
    int64_t remaining_ = 0;  // output samples still owed
    int64_t fed_ = 0;        // input samples given so far
    int64_t curveLag_ = 0;   // how far behind the newest input the engine's analysis runs
    size_t maxBlock_ = 1024;
    bool finished_ = false;
};

}  // namespace media
