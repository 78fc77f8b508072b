/*
 * Rewrites the pieces in place, so the order of calls is the order of the edits. A piece at an
 * even rate is described by its source and target ranges alone; one at a varying rate also carries
 * a warp, with the origins where the piece begins in it, and a later speed, curve or reverse wraps
 * that warp in another. The target ranges stay back to back throughout, which is what duration and
 * sourceTimeAt read.
 */
#include "editing/TimelineMap.h"

#include <algorithm>

#include "editing/TimelineWarps.h"

namespace velora::editing {
namespace {
using media::CompositionSegment;
using media::kWarpTimeScale;
using media::Time;

// The piece's warp, or an even one standing for its constant rate.
media::SegmentWarp warpOf(const CompositionSegment& piece) {
    if (piece.warp) {
        return piece.warp;
    }
    return {std::make_shared<LinearWarp>(piece.source.duration.seconds(),
                                         piece.target.duration.seconds()),
            0.0, 0.0};
}

}  // namespace

// The factor is a speed, so times shrink by its inverse: at factor 2, 10 s moves to 5 s.
Time spedUp(Time time, double factor) {
    return media::multiplyByFloat64(time.convertScale(kWarpTimeScale), 1.0 / factor);
}

Time alongCurve(Time time, const media::TimeWarp& curve) {
    return Time::fromSeconds(curve.targetSecondsFor(time.seconds()), kWarpTimeScale);
}

TimelineMap::TimelineMap(std::vector<CompositionSegment> pieces) : pieces_(std::move(pieces)) {}

TimelineMap TimelineMap::playing(const std::shared_ptr<const media::Asset>& asset,
                                 const media::AssetTrack& track, media::TimeRange range) {
    media::CompositionTrack placed(0, track.mediaType);
    placed.insertTimeRange(range, asset, track, media::kCMTimeZero);
    return TimelineMap(placed.segments());
}

Time TimelineMap::duration() const {
    return pieces_.empty() ? media::kCMTimeZero : pieces_.back().target.end();
}

void TimelineMap::speed(double factor) {
    for (CompositionSegment& piece : pieces_) {
        // Both ends are mapped, rather than a start and a duration: where two pieces meet, the
        // shared time rounds alike for both and no gap opens.
        const Time start = spedUp(piece.target.start, factor);
        const Time end = spedUp(piece.target.end(), factor);
        if (piece.warp) {
            // The target origin counts the warp's output seconds, so it scales too (4 at factor 2
            // becomes 2); the source origin does not move.
            piece.warp = {std::make_shared<ScaledWarp>(piece.warp.map, factor),
                          piece.warp.sourceOrigin, piece.warp.targetOrigin / factor};
        }
        piece.target = media::makeRangeFromStartToEnd(start, end);
    }
}

void TimelineMap::curve(const std::shared_ptr<const media::TimeWarp>& curve) {
    for (CompositionSegment& piece : pieces_) {
        const Time start = alongCurve(piece.target.start, *curve);
        const Time end = alongCurve(piece.target.end(), *curve);
        // Silence has no source to map, so only its place on the timeline changes.
        if (!piece.isEmptyEdit()) {
            const media::SegmentWarp inner = warpOf(piece);
            // Turns the warp's output seconds into timeline seconds, which the curve reads. A
            // piece starting at 6 s with target origin 2 has shift 4, and its new origin is the
            // curve's output at 4 + 2 = 6.
            const double shift = piece.target.start.seconds() - inner.targetOrigin;
            piece.warp = {std::make_shared<CurvedWarp>(inner.map, curve, shift), inner.sourceOrigin,
                          curve->targetSecondsFor(shift + inner.targetOrigin)};
        }
        // Last, because warpOf and the shift above need the target from before the curve.
        piece.target = media::makeRangeFromStartToEnd(start, end);
    }
}

void TimelineMap::trim(Time start, Time end) {
    media::CompositionTrack track(0, media::MediaType::video);
    for (const CompositionSegment& piece : pieces_) {
        track.appendSegment(piece);
    }
    track.clipTo(media::makeRangeFromStartToEnd(start, end));
    pieces_ = track.segments();
}

void TimelineMap::reverse() {
    // Read before the pieces are turned round, since duration() takes the end of the last one.
    const Time length = duration();
    std::reverse(pieces_.begin(), pieces_.end());
    for (CompositionSegment& piece : pieces_) {
        if (piece.warp) {
            // The warp is mirrored about the point where the piece stops using it, so the mirrored
            // one begins at zero: source origin 2 with 3 s of source gives 5, and both origins
            // restart at 0.
            const double sourceEnd = piece.warp.sourceOrigin + piece.source.duration.seconds();
            const double targetEnd = piece.warp.targetOrigin + piece.target.duration.seconds();
            piece.warp = {std::make_shared<ReflectedWarp>(piece.warp.map, sourceEnd, targetEnd),
                          0.0, 0.0};
        }
        piece.reversed = !piece.reversed;
        // Mirrors the range within the timeline: on 10 s, 2 to 5 becomes 5 to 8.
        piece.target = media::makeRangeFromStartToEnd(length - piece.target.end(),
                                                      length - piece.target.start);
    }
}

std::optional<Time> TimelineMap::sourceTimeAt(Time time) const {
    for (const CompositionSegment& piece : pieces_) {
        if (piece.target.contains(time)) {
            if (piece.isEmptyEdit()) {
                return std::nullopt;
            }
            return piece.sourceTimeFor(time);
        }
    }
    return std::nullopt;
}

}  // namespace velora::editing
