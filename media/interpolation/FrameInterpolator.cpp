#include "media/interpolation/FrameInterpolator.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "media/interpolation/InBetweenField.h"
#include "media/interpolation/MotionAnalysis.h"
#include "media/interpolation/PlaneWarp.h"

namespace media::interpolation {

class FrameInterpolator::MotionEstimator : public MotionAnalyser {
  public:
    using MotionAnalyser::MotionAnalyser;
};

namespace {

// Runs `work` over the picture's rows on every lane of `bands` at once (the calling thread takes
// one). The rows go in more pieces than there are lanes, each lane taking the next piece left, so
// that a lane whose core the encoder holds for a while delays the picture by one piece at most.
// A piece is given as a share of the picture's height, so that every plane cuts at the same place.
constexpr int kPiecesPerLane = 4;

void inBands(BandWorkers& bands, const std::function<void(double from, double to)>& work) {
    const int lanes = bands.lanes();
    const int pieces = lanes * kPiecesPerLane;
    std::atomic<int> next{0};
    bands.run(lanes, [&](int) {
        for (int piece = next++; piece < pieces; piece = next++) {
            work(static_cast<double>(piece) / pieces, static_cast<double>(piece + 1) / pieces);
        }
    });
}

// The rows of a piece, cut at whole blocks of eight (the warp moves blocks of 8 × 8).
RowBand bandOf(const Plane& plane, double from, double to) {
    constexpr int kRowsPerBlock = 8;
    const auto cut = [&](double share) {
        if (share >= 1.0) {
            return plane.height;
        }
        const auto blocks = static_cast<int>(share * plane.height / kRowsPerBlock);
        return std::min(blocks * kRowsPerBlock, plane.height);
    };
    return {cut(from), cut(to)};
}

}  // namespace

PairKind kindOf(const PairMotion& motion) {
    return motion.kind;
}

FrameInterpolator::FrameInterpolator(InterpolatorSettings settings)
    : settings_(settings),
      estimator_(std::make_unique<MotionEstimator>(settings.workingLongSide)),
      bands_(std::make_unique<BandWorkers>(settings.renderThreads)) {
    settings_.renderThreads = bands_->lanes();
}

FrameInterpolator::~FrameInterpolator() = default;

std::shared_ptr<const PairMotion> FrameInterpolator::analyse(const PlanarPicture& first,
                                                             const PlanarPicture& second) {
    return estimator_->analyse(first, second);
}

void FrameInterpolator::render(const PlanarPicture& first, const PlanarPicture& second,
                               const PairMotion& motion, double t, const PlanarPicture& out) const {
    const auto at = static_cast<float>(std::clamp(t, 0.0, 1.0));
    const bool wide = out.hasWideSamples();
    if (motion.kind != PairKind::motion) {
        // A cut shows the nearer picture as it is (the first up to halfway, where a plain slow
        // motion still shows it); a still pair, or change no motion explains, fades across.
        const float firstWeight =
            motion.kind == PairKind::cut ? (at <= 0.5f ? 1.0f : 0.0f) : 1.0f - at;
        inBands(*bands_, [&](double from, double to) {
            for (size_t p = 0; p < out.planes.size(); ++p) {
                blendPlaneRows(first.planes[p], second.planes[p], out.planes[p], firstWeight, wide,
                               bandOf(out.planes[p], from, to));
            }
        });
        return;
    }
    const InBetweenField field = buildInBetweenField(motion, at);
    inBands(*bands_, [&](double from, double to) {
        for (size_t p = 0; p < out.planes.size(); ++p) {
            warpPlaneRows(first.planes[p], second.planes[p], out.planes[p], field, wide,
                          bandOf(out.planes[p], from, to));
        }
    });
}

}  // namespace media::interpolation
