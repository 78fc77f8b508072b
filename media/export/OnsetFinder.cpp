#include "media/export/OnsetFinder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace media {
namespace {

// A block counts as an onset when its slope energy is this many times the average of the blocks
// before it (10 dB) ...
constexpr float kRise = 10.0f;
// ... over this many blocks (about 40 ms at 48 kHz with 256-sample blocks) ...
constexpr size_t kHistory = 8;
// ... and its slope is louder than this mean square (-60 dB): not the codec's noise.
constexpr float kFloor = 1e-6f;
// The onset starts at the first sample whose slope reaches this share of the block's largest.
constexpr float kStartShare = 0.2f;

}  // namespace

OnsetFinder::OnsetFinder(size_t block) : block_(std::max<size_t>(block, 16)) {
    pending_.reserve(block_);
}

void OnsetFinder::feed(const float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        pending_.push_back(samples[i] - previous_);
        previous_ = samples[i];
        if (pending_.size() == block_) {
            examineBlock();
        }
    }
}

void OnsetFinder::examineBlock() {
    const float energy =
        std::inner_product(pending_.begin(), pending_.end(), pending_.begin(), 0.0f) /
        static_cast<float>(block_);
    const float before = history_.empty()
                             ? 0.0f
                             : std::accumulate(history_.begin(), history_.end(), 0.0f) /
                                   static_cast<float>(history_.size());
    const int64_t index = blockStart_ / static_cast<int64_t>(block_);
    if (energy > kFloor && energy > kRise * before && index >= quietUntil_) {
        float largest = 0.0f;
        for (float slope : pending_) {
            largest = std::max(largest, std::abs(slope));
        }
        // The attack may begin in the block before, which rose too little to count.
        int64_t start = blockStart_;
        const auto previousStart = blockStart_ - static_cast<int64_t>(lastBlock_.size());
        bool found = false;
        for (size_t i = 0; i < lastBlock_.size() && !found; ++i) {
            if (std::abs(lastBlock_[i]) >= kStartShare * largest) {
                start = previousStart + static_cast<int64_t>(i);
                found = true;
            }
        }
        for (size_t i = 0; i < pending_.size() && !found; ++i) {
            if (std::abs(pending_[i]) >= kStartShare * largest) {
                start = blockStart_ + static_cast<int64_t>(i);
                found = true;
            }
        }
        onsets_.push_back(start);
        quietUntil_ = index + static_cast<int64_t>(kHistory / 2);
    }
    history_.push_back(energy);
    if (history_.size() > kHistory) {
        history_.erase(history_.begin());
    }
    lastBlock_.swap(pending_);
    pending_.clear();
    blockStart_ += static_cast<int64_t>(block_);
}

}  // namespace media
