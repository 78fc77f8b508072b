#pragma once
// The times of a spliced picture track: parts encoded apart reorder their pictures by different
// depths, so decode times are made anew for the whole, from the presentation times in decode
// order: the i-th decode time is the presentation time R places earlier in presentation order,
// R being the deepest reordering of any picture. Every picture shows until the next one (the
// last until the end). Any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media::smartcut {

class PictureTimes {
  public:
    struct Slot {
        int64_t pts = 0;
        int64_t dts = 0;
        int64_t duration = 0;
    };

    PictureTimes() = default;
    PictureTimes(std::vector<int64_t> ptsInDecodeOrder, int64_t end);

    // Whether the times are distinct, start at zero or later and end before `end`.
    bool isValid() const { return valid_; }
    // The next picture's times, in decode order.
    Slot next() { return next_ < slots_.size() ? slots_[next_++] : Slot{-1, -1, 0}; }
    int64_t longestDuration() const { return longest_; }

  private:
    std::vector<Slot> slots_;
    size_t next_ = 0;
    int64_t longest_ = 0;
    bool valid_ = false;
};

}  // namespace media::smartcut
