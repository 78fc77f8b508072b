#include "media/interpolation/FrameInterpolator.h"

#include <algorithm>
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

// Runs `work` on every lane of `bands` at once, each a band of the picture's rows (the calling
// thread takes one). A band is given as a share of the picture's height, so that every plane cuts
// at the same place.
void inBands(BandWorkers& bands, const std::function<void(double from, double to)>& work) {
    const int count = bands.lanes();
    bands.run(count, [&](int lane) {
        work(static_cast<double>(lane) / count, static_cast<double>(lane + 1) / count);
    });
}

RowBand bandOf(const Plane& plane, double from, double to) {
    return {static_cast<int>(from * plane.height), static_cast<int>(to * plane.height)};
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
