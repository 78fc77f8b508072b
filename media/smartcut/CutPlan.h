#pragma once
// Where a smart cut copies and where it re-encodes: of the pictures kept, those of the whole
// groups inside the range are copied as they are (from a picture where a new sequence may start,
// so that re-encoded pictures may come before it), and those before and after them are
// re-encoded. Any thread.
#include <optional>
#include <vector>

#include "media/smartcut/SourceScan.h"

namespace media::smartcut {

struct CutPlan {
    int64_t start = 0;  // the first picture kept (stream ticks)
    int64_t end = 0;    // where the kept range ends
    // The packets copied: decode positions [copyFirst, copyLast), less those shown before
    // copyFrom (pictures that lead the first one copied; they are re-encoded instead).
    size_t copyFirst = 0;
    size_t copyLast = 0;
    // The copied pictures show in [copyFrom, copyTo); [start, copyFrom) and [copyTo, end) are
    // re-encoded where they are not empty.
    int64_t copyFrom = 0;
    int64_t copyTo = 0;

    bool isCopied(const PicturePacket& packet) const { return packet.pts >= copyFrom; }
    size_t copiedCount(const std::vector<PicturePacket>& pictures) const;
};

// The plan for keeping [start, end) of `pictures` (decode order); nothing when no whole group
// lies inside, so that nothing could be copied.
std::optional<CutPlan> planCut(const std::vector<PicturePacket>& pictures, int64_t start,
                               int64_t end);

// The time of the key frame to decode from to have every picture shown in [from, to): its
// presentation time, which a seek backwards to it reaches whether the container's index counts
// presentation or decode times.
int64_t decodeStartFor(const std::vector<PicturePacket>& pictures, int64_t from, int64_t to);

}  // namespace media::smartcut
