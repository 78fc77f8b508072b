#pragma once
// The motion of one pair of pictures at the working size: dense flow both ways, how far each
// point's flow is confirmed by the flow coming back (points that fail are hidden in the other
// picture), and the verdict on the pair as a whole. One thread per MotionAnalyser.
#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/video/tracking.hpp>

#include "media/interpolation/FrameInterpolator.h"

namespace media::interpolation {

struct PairMotion {
    PairKind kind = PairKind::motion;
    cv::Mat forward;              // CV_32FC2: first → second, in working pixels
    cv::Mat backward;             // CV_32FC2: second → first
    cv::Mat forwardConsistency;   // CV_32F in [0, 1]: 1 where the point is seen in both pictures
    cv::Mat backwardConsistency;  // the same for the second picture's points
    // CV_32F in [0, 1]: how far the motion around each point of the first picture explains the
    // change there (1: it removes most of what differs; 0: no better than no motion, where the
    // in-between picture fades across instead of moving)
    cv::Mat forwardTrust;
    cv::Mat backwardTrust;  // the same around the second picture's points, along the flow back
};

// Figures the verdict rests on (kept for tests and tuning).
struct PairStatistics {
    double consistentShare = 0;     // mean consistency of the first picture's points
    double alignedCorrelation = 0;  // of the first picture and the second moved back, -1 .. 1
    double stillCorrelation = 0;    // of the two pictures as they are
    double meanDifference = 0;      // of their mean luma, levels of 255
    double flatness = 0;            // the smaller of their luma deviations, levels of 255
};

class MotionAnalyser {
  public:
    explicit MotionAnalyser(int workingLongSide);

    std::shared_ptr<PairMotion> analyse(const PlanarPicture& first, const PlanarPicture& second,
                                        PairStatistics* statistics = nullptr);

  private:
    // The luma plane at the working size, 8 bits.
    cv::Mat workingLuma(const PlanarPicture& picture) const;

    int workingLongSide_;
    cv::Ptr<cv::DISOpticalFlow> flow_;
};

// Bilinear read of a float map of `Value`s (float, cv::Vec2f) at (x, y), clamped to its edges
// (inline: the in-between field is built from millions of these).
template <typename Value>
[[gnu::always_inline]] inline Value sampleBilinear(const cv::Mat& map, float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(map.cols - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(map.rows - 1));
    const int x0 = std::min(static_cast<int>(x), std::max(map.cols - 2, 0));
    const int y0 = std::min(static_cast<int>(y), std::max(map.rows - 2, 0));
    const int x1 = std::min(x0 + 1, map.cols - 1);
    const int y1 = std::min(y0 + 1, map.rows - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const Value* top = map.ptr<Value>(y0);
    const Value* bottom = map.ptr<Value>(y1);
    const Value upper = top[x0] + (top[x1] - top[x0]) * fx;
    const Value lower = bottom[x0] + (bottom[x1] - bottom[x0]) * fx;
    return upper + (lower - upper) * fy;
}

// A two-channel float field's flow at (x, y).
[[gnu::always_inline]] inline cv::Vec2f sampleField(const cv::Mat& field, float x, float y) {
    return sampleBilinear<cv::Vec2f>(field, x, y);
}

// A one-channel float map's value at (x, y).
[[gnu::always_inline]] inline float sampleMap(const cv::Mat& map, float x, float y) {
    return sampleBilinear<float>(map, x, y);
}

}  // namespace media::interpolation
