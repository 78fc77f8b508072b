#include "media/smartcut/CutPlan.h"

#include <algorithm>
#include <limits>

namespace media::smartcut {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Whether decode positions [first, last) hold exactly the pictures shown in [from, to), leading
// pictures of `first` (shown before `from`) aside.
bool holdsExactly(const std::vector<PicturePacket>& pictures, size_t first, size_t last,
                  int64_t from, int64_t to) {
    size_t inside = 0;
    for (size_t p = first; p < last; ++p) {
        if (pictures[p].pts >= to) {
            return false;
        }
        inside += pictures[p].pts >= from ? 1 : 0;
    }
    const auto shown = std::count_if(pictures.begin(), pictures.end(), [&](const PicturePacket& p) {
        return p.pts >= from && p.pts < to;
    });
    return inside > 0 && inside == static_cast<size_t>(shown);
}

}  // namespace

size_t CutPlan::copiedCount(const std::vector<PicturePacket>& pictures) const {
    size_t count = 0;
    for (size_t p = copyFirst; p < copyLast; ++p) {
        count += isCopied(pictures[p]) ? 1 : 0;
    }
    return count;
}

std::optional<CutPlan> planCut(const std::vector<PicturePacket>& pictures, int64_t start,
                               int64_t end) {
    const size_t count = pictures.size();
    int64_t first = kNever;
    for (const PicturePacket& p : pictures) {
        if (p.pts >= start) {
            first = std::min(first, p.pts);
        }
    }
    if (first >= end) {
        return std::nullopt;
    }
    // The earliest picture inside the range where a sequence may start: copying begins there.
    size_t copyFirst = count;
    for (size_t p = 0; p < count; ++p) {
        if (pictures[p].startsSequence && pictures[p].pts >= first &&
            (copyFirst == count || pictures[p].pts < pictures[copyFirst].pts)) {
            copyFirst = p;
        }
    }
    if (copyFirst == count) {
        return std::nullopt;
    }
    // The earliest time shown from each decode position on: where a copy that stops before that
    // position ends.
    std::vector<int64_t> shownFrom(count + 1, kNever);
    for (size_t p = count; p-- > 0;) {
        shownFrom[p] = std::min(shownFrom[p + 1], pictures[p].pts);
    }
    const int64_t copyFrom = pictures[copyFirst].pts;
    // The copy stops before the last key frame that keeps it within the range, or runs to the
    // clip's end when its last picture lies within the range.
    for (size_t last = count; last > copyFirst; --last) {
        const bool atEnd = last == count;
        if (!atEnd && !pictures[last].isKeyFrame) {
            continue;
        }
        const int64_t copyTo = atEnd ? end : std::min(shownFrom[last], end);
        if (!atEnd && shownFrom[last] > end) {
            continue;
        }
        if (copyTo <= copyFrom || !holdsExactly(pictures, copyFirst, last, copyFrom, copyTo)) {
            continue;
        }
        CutPlan plan;
        plan.start = first;
        plan.end = end;
        plan.copyFirst = copyFirst;
        plan.copyLast = last;
        plan.copyFrom = copyFrom;
        plan.copyTo = copyTo;
        return plan;
    }
    return std::nullopt;
}

int64_t decodeStartFor(const std::vector<PicturePacket>& pictures, int64_t from, int64_t to) {
    size_t needed = pictures.size();
    for (size_t p = 0; p < pictures.size(); ++p) {
        if (pictures[p].pts >= from && pictures[p].pts < to) {
            needed = p;
            break;
        }
    }
    // The last key frame at or before the first picture needed; one earlier when decoding cannot
    // start cleanly there, or when pictures needed lead it (they refer to the group before it).
    size_t key = 0;
    size_t previousKey = 0;
    for (size_t p = 0; p <= needed && p < pictures.size(); ++p) {
        if (pictures[p].isKeyFrame) {
            previousKey = key;
            key = p;
        }
    }
    if (pictures.empty()) {
        return 0;
    }
    const bool clean = pictures[key].startsSequence && pictures[key].pts <= from;
    return pictures[clean ? key : previousKey].pts;
}

}  // namespace media::smartcut
