#pragma once
// Builds pictures between two decoded pictures from the motion between them. analyse() estimates
// the motion of a pair (tens of milliseconds: run it for the next pair while the current one is
// rendered); render() then builds the picture at any time t between them, as often as wanted.
// One FrameInterpolator per thread that analyses; render() is const and may run on any thread.
#include <memory>

#include "media/threads/BandWorkers.h"

#include "media/interpolation/PlanarPicture.h"

namespace media::interpolation {

// What the motion analysis made of a pair, which decides how in-between pictures are built.
enum class PairKind {
    motion,      // morphed along the motion, occlusions taken from the side that sees them
    cut,         // two different scenes: each in-between picture is the nearer of the two (the
                 // first up to halfway), nothing mixes them
    unreliable,  // no motion that explains the change: a plain cross-fade
    still,       // nothing moves (a repeated picture, a still scene): a plain cross-fade
};

struct PairMotion;  // the motion fields of one pair, at the working size

struct InterpolatorSettings {
    // The motion is estimated on pictures no larger than this on their longer side: on camera
    // and film footage of 640 to 768 pixels, 320 builds pictures as good as 480 in half the time
    // (bench/smooth).
    int workingLongSide = 320;
    // Threads that share the rendering of one picture (in bands of rows); 0: as many as the cores
    // this process may use (settings() then gives the number taken).
    int renderThreads = 0;
};

class FrameInterpolator {
  public:
    explicit FrameInterpolator(InterpolatorSettings settings = {});
    ~FrameInterpolator();
    FrameInterpolator(const FrameInterpolator&) = delete;
    FrameInterpolator& operator=(const FrameInterpolator&) = delete;

    // The motion from `first` to `second` and back. Both pictures have the same size and format.
    std::shared_ptr<const PairMotion> analyse(const PlanarPicture& first,
                                              const PlanarPicture& second);

    // Writes the picture at `t` (0 = first, 1 = second) into `out`, which has the pair's size
    // and format and shares no memory with them.
    void render(const PlanarPicture& first, const PlanarPicture& second, const PairMotion& motion,
                double t, const PlanarPicture& out) const;

    const InterpolatorSettings& settings() const { return settings_; }

  private:
    class MotionEstimator;
    InterpolatorSettings settings_;
    std::unique_ptr<MotionEstimator> estimator_;
    // Renders are const (any thread); the pool lets them take turns.
    std::unique_ptr<BandWorkers> bands_;
};

PairKind kindOf(const PairMotion& motion);

}  // namespace media::interpolation
