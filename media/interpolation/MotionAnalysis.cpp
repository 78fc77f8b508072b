#include "media/interpolation/MotionAnalysis.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace media::interpolation {
namespace {

// How alike the first picture and the second moved back along the motion are, as a correlation
// (so that fades, which change brightness and contrast, do not count): two scenes are hardly
// alike at all, a pair the motion explains nearly the same.
constexpr double kCutCorrelation = 0.5;
constexpr double kReliableCorrelation = 0.8;
// A pair is still when what differs between its pictures as they are is within 25 % (and a hair)
// of what differs once the motion is undone: below that, resampling blurs more than the motion
// mends (bench/smooth).
constexpr double kStillResidualRatio = 1.25;
constexpr double kStillResidualSlack = 1e-5;
// Below this share of confirmed points the flow is mostly guesswork.
constexpr double kUnreliableConsistentShare = 0.35;
// Luma deviation (levels of 255) below which a picture is plain, and the brightness jump from
// or to a plain picture that makes a cut.
constexpr double kFlatDeviation = 3.0;
constexpr double kFlatCutMeanDifference = 20.0;

// How much of the difference around a point the motion must remove to be trusted there at all,
// and to be trusted fully (shares of the squared difference, over a neighbourhood); the pair's own
// verdict draws the line for the whole picture at a fifth.
constexpr double kUntrustedGain = 0.2;
constexpr double kTrustedGain = 0.5;
// The neighbourhood, in working pixels (a tenth of the picture's shorter side at 320 × 180), and
// a floor under the squared differences (levels of 255) so that plain areas, where noise is all
// that differs, decide nothing.
constexpr int kTrustWindow = 9;
constexpr double kTrustNoiseFloor = 4.0;

// Consistency of one picture's flow against the flow back: 1 where going there and back lands
// where it started (within a tolerance that grows with the motion), falling off beyond.
cv::Mat consistencyOf(const cv::Mat& there, const cv::Mat& back) {
    cv::Mat consistency(there.size(), CV_32F);
    for (int y = 0; y < there.rows; ++y) {
        const auto* flow = there.ptr<cv::Vec2f>(y);
        auto* out = consistency.ptr<float>(y);
        for (int x = 0; x < there.cols; ++x) {
            const float tx = static_cast<float>(x) + flow[x][0];
            const float ty = static_cast<float>(y) + flow[x][1];
            if (tx < -0.5f || ty < -0.5f || tx > static_cast<float>(there.cols) - 0.5f ||
                ty > static_cast<float>(there.rows) - 0.5f) {
                out[x] = 0.0f;  // leaves the picture: seen in this one only
                continue;
            }
            const cv::Vec2f returned = sampleField(back, tx, ty);
            const float ex = flow[x][0] + returned[0];
            const float ey = flow[x][1] + returned[1];
            const float error = ex * ex + ey * ey;
            const float tolerance = 0.01f * (flow[x].dot(flow[x]) + returned.dot(returned)) + 0.5f;
            out[x] = error <= tolerance ? 1.0f : std::exp(-(error - tolerance) / tolerance);
        }
    }
    return consistency;
}

// `picture` read along `flow`: what each point of the other picture moves to.
cv::Mat movedAlong(const cv::Mat& picture, const cv::Mat& flow) {
    cv::Mat moved(flow.size(), CV_32F);
    for (int y = 0; y < flow.rows; ++y) {
        const auto* step = flow.ptr<cv::Vec2f>(y);
        auto* out = moved.ptr<float>(y);
        for (int x = 0; x < flow.cols; ++x) {
            out[x] = sampleMap(picture, static_cast<float>(x) + step[x][0],
                               static_cast<float>(y) + step[x][1]);
        }
    }
    return moved;
}

// Trust in the motion around each point of a picture: the share of the squared difference from
// the other picture (as it is) that the other picture moved along the flow takes away, over a
// neighbourhood, ramped from kUntrustedGain to kTrustedGain.
cv::Mat trustOf(const cv::Mat& picture, const cv::Mat& moved, const cv::Mat& still) {
    cv::Mat movedResidual, stillResidual;
    cv::multiply(picture - moved, picture - moved, movedResidual);
    cv::multiply(picture - still, picture - still, stillResidual);
    const cv::Size window(kTrustWindow, kTrustWindow);
    cv::blur(movedResidual, movedResidual, window, {-1, -1}, cv::BORDER_REFLECT);
    cv::blur(stillResidual, stillResidual, window, {-1, -1}, cv::BORDER_REFLECT);
    cv::Mat trust(picture.size(), CV_32F);
    for (int y = 0; y < picture.rows; ++y) {
        const float* withMotion = movedResidual.ptr<float>(y);
        const float* without = stillResidual.ptr<float>(y);
        auto* out = trust.ptr<float>(y);
        for (int x = 0; x < picture.cols; ++x) {
            const double remaining = static_cast<double>(withMotion[x]);
            const double before = static_cast<double>(without[x]);
            const double gain = (before - remaining) / (before + kTrustNoiseFloor);
            out[x] = static_cast<float>(
                std::clamp((gain - kUntrustedGain) / (kTrustedGain - kUntrustedGain), 0.0, 1.0));
        }
    }
    return trust;
}

PairStatistics statisticsOf(const cv::Mat& firstFloat, const cv::Mat& secondFloat,
                            const cv::Mat& moved, const PairMotion& motion) {
    PairStatistics statistics;
    statistics.consistentShare = cv::mean(motion.forwardConsistency)[0];
    cv::Scalar firstMean, firstDeviation, movedMean, movedDeviation;
    cv::meanStdDev(firstFloat, firstMean, firstDeviation);
    cv::meanStdDev(moved, movedMean, movedDeviation);
    statistics.meanDifference = std::abs(firstMean[0] - movedMean[0]);
    statistics.flatness = std::min(firstDeviation[0], movedDeviation[0]);
    if (statistics.flatness > 0) {
        const double covariance =
            cv::mean((firstFloat - firstMean[0]).mul(moved - movedMean[0]))[0];
        statistics.alignedCorrelation = covariance / (firstDeviation[0] * movedDeviation[0]);
        cv::Scalar secondMean, secondDeviation;
        cv::meanStdDev(secondFloat, secondMean, secondDeviation);
        const double stillCovariance =
            cv::mean((firstFloat - firstMean[0]).mul(secondFloat - secondMean[0]))[0];
        statistics.stillCorrelation = stillCovariance / (firstDeviation[0] * secondDeviation[0]);
    }
    return statistics;
}

PairKind verdictOn(const PairStatistics& statistics) {
    if (statistics.flatness < kFlatDeviation) {
        // A plain picture (black, a title card's ground): a jump in brightness is a cut,
        // anything less a fade.
        return statistics.meanDifference > kFlatCutMeanDifference ? PairKind::cut
                                                                  : PairKind::unreliable;
    }
    if (statistics.alignedCorrelation < kCutCorrelation) {
        return PairKind::cut;
    }
    // Motion that explains the pair no better than none (a repeated picture, a still scene):
    // moving the pictures would only blur them.
    if (1.0 - statistics.stillCorrelation <=
        (1.0 - statistics.alignedCorrelation) * kStillResidualRatio + kStillResidualSlack) {
        return PairKind::still;
    }
    if (statistics.alignedCorrelation < kReliableCorrelation ||
        statistics.consistentShare < kUnreliableConsistentShare) {
        return PairKind::unreliable;
    }
    return PairKind::motion;
}

}  // namespace

// DIS's medium preset: the fast one matches patches only down to a quarter of the working size,
// where small pictures lose their motion.
MotionAnalyser::MotionAnalyser(int workingLongSide)
    : workingLongSide_(std::max(workingLongSide, 32)),
      flow_(cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM)) {}

cv::Mat MotionAnalyser::workingLuma(const PlanarPicture& picture) const {
    const Plane& plane = picture.planes[0];
    cv::Mat luma;
    if (picture.hasWideSamples()) {
        cv::Mat wide(plane.height, plane.width, CV_16UC1, plane.data,
                     static_cast<size_t>(plane.stride));
        wide.convertTo(luma, CV_8U, 1.0 / static_cast<double>(1 << (picture.bitDepth - 8)));
    } else {
        luma = cv::Mat(plane.height, plane.width, CV_8UC1, plane.data,
                       static_cast<size_t>(plane.stride));
    }
    const int longSide = std::max(plane.width, plane.height);
    if (longSide <= workingLongSide_) {
        return luma.clone();
    }
    const double scale = static_cast<double>(workingLongSide_) / longSide;
    cv::Size size(std::max(1, static_cast<int>(std::lround(plane.width * scale))),
                  std::max(1, static_cast<int>(std::lround(plane.height * scale))));
    cv::Mat small;
    cv::resize(luma, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

std::shared_ptr<PairMotion> MotionAnalyser::analyse(const PlanarPicture& first,
                                                    const PlanarPicture& second,
                                                    PairStatistics* statistics) {
    const cv::Mat a = workingLuma(first);
    const cv::Mat b = workingLuma(second);
    auto motion = std::make_shared<PairMotion>();
    flow_->calc(a, b, motion->forward);
    flow_->calc(b, a, motion->backward);
    motion->forwardConsistency = consistencyOf(motion->forward, motion->backward);
    motion->backwardConsistency = consistencyOf(motion->backward, motion->forward);
    cv::Mat firstFloat, secondFloat;
    a.convertTo(firstFloat, CV_32F);
    b.convertTo(secondFloat, CV_32F);
    const cv::Mat secondMoved = movedAlong(secondFloat, motion->forward);
    motion->forwardTrust = trustOf(firstFloat, secondMoved, secondFloat);
    motion->backwardTrust =
        trustOf(secondFloat, movedAlong(firstFloat, motion->backward), firstFloat);
    const PairStatistics figures = statisticsOf(firstFloat, secondFloat, secondMoved, *motion);
    motion->kind = verdictOn(figures);
    if (statistics) {
        *statistics = figures;
    }
    return motion;
}

}  // namespace media::interpolation
