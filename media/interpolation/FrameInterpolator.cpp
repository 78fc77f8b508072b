#include "media/interpolation/FrameInterpolator.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "media/interpolation/InBetweenField.h"
#include "media/interpolation/MotionAnalysis.h"
#include "media/interpolation/PlaneWarp.h"

namespace media::interpolation {

class FrameInterpolator::MotionEstimator : public MotionAnalyser {
  public:
    using MotionAnalyser::MotionAnalyser;
};

namespace {

// Runs `work` on `threads` bands of the picture's rows at once (the calling thread takes one).
// A band is given as a share of the picture's height, so that every plane cuts at the same place.
void inBands(int threads, const std::function<void(double from, double to)>& work) {
    threads = std::max(threads, 1);
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) {
        helpers.emplace_back(work, static_cast<double>(i) / threads,
                             static_cast<double>(i + 1) / threads);
    }
    work(0.0, 1.0 / threads);
    for (std::thread& helper : helpers) {
        helper.join();
    }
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
      estimator_(std::make_unique<MotionEstimator>(settings.workingLongSide)) {}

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
        inBands(settings_.renderThreads, [&](double from, double to) {
            for (size_t p = 0; p < out.planes.size(); ++p) {
                blendPlaneRows(first.planes[p], second.planes[p], out.planes[p], firstWeight, wide,
                               bandOf(out.planes[p], from, to));
            }
        });
        return;
    }
    const InBetweenField field = buildInBetweenField(motion, at);
    inBands(settings_.renderThreads, [&](double from, double to) {
        for (size_t p = 0; p < out.planes.size(); ++p) {
            warpPlaneRows(first.planes[p], second.planes[p], out.planes[p], field, wide,
                          bandOf(out.planes[p], from, to));
        }
    });
}

}  // namespace media::interpolation
