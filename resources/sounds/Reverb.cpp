/*
 * Adds a reverberant tail to a stereo mix, sample by sample and in place. Both channels are summed
 * into one quiet signal that feeds two tanks, one per side. In a tank the combs run side by side
 * to build the decaying echoes, and the all-passes follow in series to thicken them. The filters
 * carry their state from sample to sample, so samples must be processed in order.
 */
#include "Reverb.h"

#include <array>

namespace velora::sounds {
namespace {

// Delay lengths in samples at 44.1 kHz.
constexpr std::array<int, 8> kCombLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllPassLengths{556, 441, 341, 225};
// Extra delay on the right, about half a millisecond, so that the same input gives two different
// sides.
constexpr int kStereoSpread = 23;

class Comb {
  public:
    explicit Comb(int length) : buffer_(static_cast<size_t>(length), 0.0f) {}
    float process(float input, float feedback, float damping) {
        // The slot holds the value written one buffer length ago and must be read before it is
        // overwritten; 1116 samples are about 25 ms.
        float output = buffer_[index_];
        // A one-pole low-pass inside the loop takes more of the highs away on each pass.
        store_ = output * (1.0f - damping) + store_ * damping;
        buffer_[index_] = input + store_ * feedback;
        index_ = (index_ + 1) % buffer_.size();
        return output;
    }

  private:
    std::vector<float> buffer_;
    size_t index_ = 0;
    float store_ = 0;
};

class AllPass {
  public:
    explicit AllPass(int length) : buffer_(static_cast<size_t>(length), 0.0f) {}
    float process(float input) {
        float buffered = buffer_[index_];
        // A single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on, one buffer length
        // apart.
        buffer_[index_] = input + buffered * 0.5f;
        index_ = (index_ + 1) % buffer_.size();
        return buffered - input;
    }

  private:
    std::vector<float> buffer_;
    size_t index_ = 0;
};

// One side of the room.
class Tank {
  public:
    explicit Tank(int spread) {
        for (int length : kCombLengths) {
            combs_.emplace_back(length + spread);
        }
        for (int length : kAllPassLengths) {
            allPasses_.emplace_back(length + spread);
        }
    }
    float process(float input, float feedback, float damping) {
        float sum = 0;
        for (Comb& comb : combs_) {
            sum += comb.process(input, feedback, damping);
        }
        for (AllPass& allPass : allPasses_) {
            sum = allPass.process(sum);
        }
        return sum;
    }

  private:
    std::vector<Comb> combs_;
    std::vector<AllPass> allPasses_;
};

}  // namespace

void addRoom(Stereo& mix, const RoomSettings& settings) {
    // Size 0.75 gives 0.91. Even size 1 gives 0.98, below 1, so the echoes die away instead of
    // growing.
    const auto feedback = static_cast<float>(0.7 + 0.28 * settings.size);
    const auto damping = static_cast<float>(0.4 * settings.damping);
    const auto wet = static_cast<float>(settings.wet);
    // Eight combs add up, and feedback of 0.91 can build a steady input up about elevenfold in
    // each, so the input is kept small.
    constexpr float kInputGain = 0.015f;
    Tank left(0), right(kStereoSpread);
    for (size_t i = 0; i < mix.frames(); ++i) {
        // Read before either channel is changed, so both tanks hear the dry mix. The tail ends
        // with the buffer, so the caller must leave room for it.
        float input = (mix.left[i] + mix.right[i]) * kInputGain;
        mix.left[i] += wet * left.process(input, feedback, damping);
        mix.right[i] += wet * right.process(input, feedback, damping);
    }
}

}  // namespace velora::sounds
