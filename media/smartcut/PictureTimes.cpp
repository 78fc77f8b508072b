/*
 * Sorts the presentation times, finds how far pictures are reordered, and fills one slot per
 * picture for next() to hand out in decode order.
 */
#include "media/smartcut/PictureTimes.h"

#include <algorithm>
#include <map>

namespace media::smartcut {

PictureTimes::PictureTimes(std::vector<int64_t> ptsInDecodeOrder, int64_t end) {
    std::vector<int64_t> shown = ptsInDecodeOrder;
    std::sort(shown.begin(), shown.end());
    // Equal times would share a rank and leave a duration of zero, so the object stays invalid and
    // without slots.
    if (shown.empty() || shown.front() < 0 || shown.back() >= end ||
        std::adjacent_find(shown.begin(), shown.end()) != shown.end()) {
        return;
    }
    std::map<int64_t, size_t> rankOf;
    for (size_t i = 0; i < shown.size(); ++i) {
        rankOf[shown[i]] = i;
    }
    size_t depth = 0;
    for (size_t i = 0; i < ptsInDecodeOrder.size(); ++i) {
        const size_t rank = rankOf[ptsInDecodeOrder[i]];
        depth = std::max(depth, i > rank ? i - rank : 0);
    }
    const int64_t step = shown.size() > 1 ? shown[1] - shown[0] : 1;
    for (size_t i = 0; i < ptsInDecodeOrder.size(); ++i) {
        Slot slot;
        slot.pts = ptsInDecodeOrder[i];
        // For decode order 0, 3, 1, 2 the depth is 1 and the decode times are -1, 0, 1, 2, none
        // later than its picture's own time. The first `depth` slots are extrapolated backwards by
        // the first step.
        slot.dts =
            i >= depth ? shown[i - depth] : shown.front() - static_cast<int64_t>(depth - i) * step;
        const size_t rank = rankOf[slot.pts];
        slot.duration = (rank + 1 < shown.size() ? shown[rank + 1] : end) - slot.pts;
        longest_ = std::max(longest_, slot.duration);
        slots_.push_back(slot);
    }
    valid_ = true;
}

}  // namespace media::smartcut
