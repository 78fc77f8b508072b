#pragma once
// Where each point of the picture at time t comes from: the motion of a pair carried to t, at the
// working size. Any thread.
#include <opencv2/core.hpp>

#include "media/interpolation/MotionAnalysis.h"

namespace media::interpolation {

struct InBetweenField {
    cv::Mat towardFirst;   // CV_32FC2: from a point at t to where it is in the first picture
    cv::Mat towardSecond;  // CV_32FC2: … and in the second, in working pixels
    cv::Mat firstWeight;   // CV_32F in [0, 1]: how much of the first picture's sample to take
};

InBetweenField buildInBetweenField(const PairMotion& motion, float t);

}  // namespace media::interpolation
