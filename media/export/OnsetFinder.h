#pragma once
// Finds where sounds start (a click, a drum hit, a plosive) in a stream of samples fed in order:
// the short-block energy of the sound's slope jumping well above what came just before it. The
// stretcher plays those moments at their own speed so that they stay sharp. One thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace media {

class OnsetFinder {
  public:
    // `block`: the energy is measured over blocks of this many samples.
    explicit OnsetFinder(size_t block);

    // Feeds the channels' sum, the samples following those fed before.
    void feed(const float* samples, size_t count);
    // Every sample fed up to here has been looked at, but for the last unfinished block.
    int64_t examinedTo() const { return blockStart_; }
    // Onsets found so far (sample indices from the first fed), oldest first; taken by the caller.
    std::deque<int64_t>& onsets() { return onsets_; }

  private:
    void examineBlock();

    size_t block_;
    std::vector<float> pending_;  // the unfinished block's slope
    std::vector<float> history_;  // the energies of the blocks before, newest last
    float previous_ = 0.0f;       // the last sample fed
    int64_t blockStart_ = 0;      // the index of pending_'s first sample
    int64_t quietUntil_ = 0;      // no new onset before this block (one onset per event)
    std::deque<int64_t> onsets_;
    std::vector<float> lastBlock_;  // the block before pending_, to place an onset's start
};

}  // namespace media
