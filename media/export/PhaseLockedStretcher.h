#pragma once
// Changes the length of sound by one constant ratio and keeps its pitch: a phase vocoder with
// identity phase locking (the bins around each peak of the spectrum turn with the peak), one set
// of phases for all channels (so the stereo image stays), and the moments where a sound starts
// played at their own speed when slowing down (a click stays one click, on time). Gives exactly
// `outputFrames` samples in all; memory stays bounded whatever the length. One thread.
#include <complex>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "media/export/AudioFormat.h"
#include "media/export/OnsetFinder.h"

namespace media {

class PhaseLockedStretcher {
  public:
    // `timeRatio` = output length / input length.
    PhaseLockedStretcher(const AudioFormat& format, double timeRatio, int64_t outputFrames);
    ~PhaseLockedStretcher();
    PhaseLockedStretcher(const PhaseLockedStretcher&) = delete;
    PhaseLockedStretcher& operator=(const PhaseLockedStretcher&) = delete;

    // Feeds input; `final` marks the last call. Appends what is ready to `output`.
    void process(const PlanarBuffer& input, size_t frames, bool final, PlanarBuffer& output);

  private:
    // An onset played at its own speed: the frames whose window holds it advance through the
    // input as fast as through the output, the frames around them a little slower to make room.
    struct Passage {
        int64_t onset = 0;    // input sample
        double outputAt = 0;  // output sample where it plays (onset x ratio)
        double from = 0;      // the output span of frames it bends
        double to = 0;
        bool entered = false;  // the first frame holding it has started afresh
    };
    struct Transforms;

    // Input sample at the centre of the frame at output sample `y`.
    double inputFor(double y) const;
    // Input samples needed before the frame at output sample `y` may run.
    double inputNeededFor(double y) const;
    void takeOnsets();
    void runFrame(PlanarBuffer& output);
    // The rotation of every bin from its analysis phase to its output phase.
    void lockPhases(int64_t hop);
    void emitUpTo(int64_t end, PlanarBuffer& output);
    void dropConsumedInput(int64_t keepFrom);

    AudioFormat format_;
    size_t channels_;
    double ratio_;
    int size_;         // frame length N
    int half_;         // N / 2
    int bins_;         // N / 2 + 1
    int hop_;          // output hop
    double inputHop_;  // input hop at the plain ratio
    double bend_ = 0;  // output samples a passage bends on each side (0: no passages)
    std::vector<float> window_;
    std::vector<float> synthesisWindow_;
    std::unique_ptr<Transforms> transforms_;

    std::vector<std::vector<std::complex<float>>> spectra_;
    std::vector<std::complex<float>> mid_, previousMid_, previousOut_, rotation_;
    std::vector<float> magnitude_;
    std::vector<int> peaks_;

    std::vector<std::vector<float>> input_;  // from input sample inputBase_ on
    int64_t inputBase_ = 0;
    int64_t fed_ = 0;
    bool final_ = false;
    std::vector<float> mix_;
    OnsetFinder onsets_;
    std::deque<Passage> passages_;
    std::deque<int64_t> restarts_;  // onsets met with fresh phases only
    double lastPassageEnd_ = -1e300;

    std::vector<std::vector<float>> sum_;  // overlap-add, from output sample sumBase_ on
    int64_t sumBase_ = 0;
    int64_t emitted_ = 0;
    int64_t remaining_ = 0;
    int64_t frame_ = 0;  // the next frame, centred at output sample frame_ x hop_
    int64_t previousCentre_ = 0;
    bool haveHistory_ = false;
};

}  // namespace media
