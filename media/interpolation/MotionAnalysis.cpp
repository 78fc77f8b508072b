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
// A pair is still when what differs between its pictures as they are is within 5 % (and a hair)
// of what differs once the motion is undone.
constexpr double kStillResidualRatio = 1.05;
constexpr double kStillResidualSlack = 1e-5;
// Below this share of confirmed points the flow is mostly guesswork.
constexpr double kUnreliableConsistentShare = 0.35;
// Luma deviation (levels of 255) below which a picture is plain, and the brightness jump from
// or to a plain picture that makes a cut.
constexpr double kFlatDeviation = 3.0;
constexpr double kFlatCutMeanDifference = 20.0;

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

PairStatistics statisticsOf(const cv::Mat& first, const cv::Mat& second, const PairMotion& motion) {
    PairStatistics statistics;
    statistics.consistentShare = cv::mean(motion.forwardConsistency)[0];
    cv::Mat secondFloat;
    second.convertTo(secondFloat, CV_32F);
    cv::Mat moved(first.size(), CV_32F);
    for (int y = 0; y < first.rows; ++y) {
        const auto* flow = motion.forward.ptr<cv::Vec2f>(y);
        auto* out = moved.ptr<float>(y);
        for (int x = 0; x < first.cols; ++x) {
            out[x] = sampleMap(secondFloat, static_cast<float>(x) + flow[x][0],
                               static_cast<float>(y) + flow[x][1]);
        }
    }
    cv::Mat firstFloat;
    first.convertTo(firstFloat, CV_32F);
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

cv::Vec2f sampleField(const cv::Mat& field, float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(field.cols - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(field.rows - 1));
    const int x0 = std::min(static_cast<int>(x), std::max(field.cols - 2, 0));
    const int y0 = std::min(static_cast<int>(y), std::max(field.rows - 2, 0));
    const int x1 = std::min(x0 + 1, field.cols - 1);
    const int y1 = std::min(y0 + 1, field.rows - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const auto* top = field.ptr<cv::Vec2f>(y0);
    const auto* bottom = field.ptr<cv::Vec2f>(y1);
    const cv::Vec2f upper = top[x0] * (1.0f - fx) + top[x1] * fx;
    const cv::Vec2f lower = bottom[x0] * (1.0f - fx) + bottom[x1] * fx;
    return upper * (1.0f - fy) + lower * fy;
}

float sampleMap(const cv::Mat& map, float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(map.cols - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(map.rows - 1));
    const int x0 = std::min(static_cast<int>(x), std::max(map.cols - 2, 0));
    const int y0 = std::min(static_cast<int>(y), std::max(map.rows - 2, 0));
    const int x1 = std::min(x0 + 1, map.cols - 1);
    const int y1 = std::min(y0 + 1, map.rows - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const float* top = map.ptr<float>(y0);
    const float* bottom = map.ptr<float>(y1);
    const float upper = top[x0] + (top[x1] - top[x0]) * fx;
    const float lower = bottom[x0] + (bottom[x1] - bottom[x0]) * fx;
    return upper + (lower - upper) * fy;
}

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
    const PairStatistics figures = statisticsOf(a, b, *motion);
    motion->kind = verdictOn(figures);
    if (statistics) {
        *statistics = figures;
    }
    return motion;
}

}  // namespace media::interpolation
