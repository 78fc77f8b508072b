#include "media/interpolation/InBetweenField.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace media::interpolation {
namespace {

// Sums of splatted flows at the working size: each point of a picture travels along its flow to
// where it is at t and leaves there, in bilinear shares, where it came from on both sides. Five
// floats per place: toward first (x, y), toward second (x, y), weight.
class Splat {
  public:
    explicit Splat(cv::Size size)
        : width_(size.width),
          height_(size.height),
          sums_(static_cast<size_t>(size.area()) * 5, 0.0f) {}

    void add(float x, float y, cv::Vec2f towardFirst, cv::Vec2f towardSecond, float w) {
        const float left = std::floor(x);
        const float top = std::floor(y);
        const int x0 = static_cast<int>(left);
        const int y0 = static_cast<int>(top);
        if (x0 < -1 || y0 < -1 || x0 >= width_ || y0 >= height_) {
            return;
        }
        const float fx = x - left;
        const float fy = y - top;
        const float values[5] = {towardFirst[0], towardFirst[1], towardSecond[0], towardSecond[1],
                                 1.0f};
        const float shares[4] = {(1 - fx) * (1 - fy) * w, fx * (1 - fy) * w, (1 - fx) * fy * w,
                                 fx * fy * w};
        for (int i = 0; i < 4; ++i) {
            const int px = x0 + (i & 1);
            const int py = y0 + (i >> 1);
            if (px < 0 || py < 0 || px >= width_ || py >= height_) {
                continue;
            }
            float* sum = &sums_[(static_cast<size_t>(py) * static_cast<size_t>(width_) +
                                 static_cast<size_t>(px)) *
                                5];
            for (int k = 0; k < 5; ++k) {
                sum[k] += values[k] * shares[i];
            }
        }
    }

    // The five sums at (x, y).
    const float* at(int x, int y) const {
        return &sums_[(static_cast<size_t>(y) * static_cast<size_t>(width_) +
                       static_cast<size_t>(x)) *
                      5];
    }

  private:
    int width_;
    int height_;
    std::vector<float> sums_;
};

// Points that only one picture sees still count a little, so that every place is reached.
constexpr float kHiddenPointWeight = 0.05f;
// Where fewer splats than this arrive, the flow at the place itself fills in.
constexpr float kFillWeight = 0.25f;

}  // namespace

InBetweenField buildInBetweenField(const PairMotion& motion, float t) {
    const cv::Size size = motion.forward.size();
    Splat splat(size);
    for (int y = 0; y < size.height; ++y) {
        const auto* forward = motion.forward.ptr<cv::Vec2f>(y);
        const auto* backward = motion.backward.ptr<cv::Vec2f>(y);
        const float* forwardSeen = motion.forwardConsistency.ptr<float>(y);
        const float* backwardSeen = motion.backwardConsistency.ptr<float>(y);
        const auto fy = static_cast<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const auto fx = static_cast<float>(x);
            const cv::Vec2f f = forward[x];
            splat.add(fx + t * f[0], fy + t * f[1], -t * f, (1 - t) * f,
                      std::max(forwardSeen[x], kHiddenPointWeight));
            const cv::Vec2f b = backward[x];
            splat.add(fx + (1 - t) * b[0], fy + (1 - t) * b[1], t * b, -(1 - t) * b,
                      std::max(backwardSeen[x], kHiddenPointWeight));
        }
    }

    InBetweenField field;
    field.towardFirst.create(size, CV_32FC2);
    field.towardSecond.create(size, CV_32FC2);
    field.firstWeight.create(size, CV_32F);
    for (int y = 0; y < size.height; ++y) {
        const auto* forward = motion.forward.ptr<cv::Vec2f>(y);
        auto* towardFirst = field.towardFirst.ptr<cv::Vec2f>(y);
        auto* towardSecond = field.towardSecond.ptr<cv::Vec2f>(y);
        auto* firstWeight = field.firstWeight.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            // Holes (places no point travels to) take the flow found at the place itself.
            const float* sums = splat.at(x, y);
            const float fill = std::max(kFillWeight - sums[4], 0.0f);
            const float total = sums[4] + fill;
            const cv::Vec2f first =
                (cv::Vec2f(sums[0], sums[1]) + fill * (-t * forward[x])) / total;
            const cv::Vec2f second =
                (cv::Vec2f(sums[2], sums[3]) + fill * ((1 - t) * forward[x])) / total;

            // A point hidden in the second picture is seen in the first only, and vice versa:
            // trust the side whose sample is not confirmed by the other.
            const float seenFirst =
                sampleMap(motion.forwardConsistency, static_cast<float>(x) + first[0],
                          static_cast<float>(y) + first[1]);
            const float seenSecond =
                sampleMap(motion.backwardConsistency, static_cast<float>(x) + second[0],
                          static_cast<float>(y) + second[1]);
            const float wFirst = (1 - t) * seenSecond + (1 - seenFirst);
            const float wSecond = t * seenFirst + (1 - seenSecond);
            const float sum = wFirst + wSecond;
            const float weight = sum > 1e-6f ? wFirst / sum : 1 - t;
            // Where the motion does not explain the change around the point, the picture leans
            // towards the plain cross-fade of the two at this place (no motion at all).
            const float trust =
                weight * sampleMap(motion.forwardTrust, static_cast<float>(x) + first[0],
                                   static_cast<float>(y) + first[1]) +
                (1 - weight) * sampleMap(motion.backwardTrust, static_cast<float>(x) + second[0],
                                         static_cast<float>(y) + second[1]);
            towardFirst[x] = trust * first;
            towardSecond[x] = trust * second;
            firstWeight[x] = trust * weight + (1 - trust) * (1 - t);
        }
    }
    return field;
}

}  // namespace media::interpolation
