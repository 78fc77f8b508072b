/*
 * Edits tracks as ordered lists of segments, each mapping a source range onto a target range that
 * starts where the previous one ends. Edits first cut the segments at the edges of the affected
 * range with splitAt(), so that the loops after it can treat each segment as wholly inside or
 * outside, and then move the later ones to keep the track without gaps. Constant rates follow from
 * the ratio of source to target duration, varying ones from a shared warp map. A Composition owns
 * its tracks and builds, copies or clips them through the same track methods.
 */
#include "media/Composition.h"

#include <algorithm>

namespace media {
namespace {

// Both times in one scale so that their values can form a ratio.
std::pair<int64_t, int64_t> asRatio(Time numerator, Time denominator) {
    Time sum = numerator + denominator;  // carries the common scale
    return {numerator.convertScale(sum.timeScale).value,
            denominator.convertScale(sum.timeScale).value};
}

// `offset` × to / from, exact where the scales allow.
Time scaleOffset(Time offset, Time to, Time from) {
    auto [num, den] = asRatio(to, from);
    // A range scaled to no length has no ratio; the offset becomes 0, which maps to the start of
    // the other range's play.
    if (den == 0) {
        return Time{0, offset.timeScale};
    }
    return multiplyByRatio(offset, num, den);
}

}  // namespace

Time CompositionSegment::targetTimeFor(Time sourceTime) const {
    // How far into the segment the source has played, in the direction it plays.
    const Time played = reversed ? source.end() - sourceTime : sourceTime - source.start;
    if (warp) {
        // The map works in seconds of the whole warped stretch, so the segment's origin is added
        // going in and taken off coming out. The target duration plays no part here.
        double from = warp.sourceOrigin + played.seconds();
        return target.start +
               Time::fromSeconds(warp.map->targetSecondsFor(from) - warp.targetOrigin,
                                 kWarpTimeScale);
    }
    return target.start + scaleOffset(played, target.duration, source.duration);
}

// The inverse of targetTimeFor(): it finds the played length first, then counts it from the end of
// the source that plays first.
Time CompositionSegment::sourceTimeFor(Time targetTime) const {
    Time played;
    if (warp) {
        double to = warp.targetOrigin + (targetTime - target.start).seconds();
        played =
            Time::fromSeconds(warp.map->sourceSecondsFor(to) - warp.sourceOrigin, kWarpTimeScale);
    } else {
        played = scaleOffset(targetTime - target.start, source.duration, target.duration);
    }
    return reversed ? source.end() - played : source.start + played;
}

TimeRange CompositionTrack::timeRange() const {
    if (segments_.empty()) {
        return {};
    }
    // Relies on the segments being in target order, the last one ending latest.
    return makeRangeFromStartToEnd(kCMTimeZero, segments_.back().target.end());
}

Size CompositionTrack::naturalSize() const {
    for (const CompositionSegment& segment : segments_) {
        if (!segment.isEmptyEdit()) {
            // The first segment with media decides; sizes of later ones are not looked at.
            return segment.sourceTrack.naturalSize;
        }
    }
    return {};
}

void CompositionTrack::splitAt(Time targetTime) {
    for (size_t i = 0; i < segments_.size(); ++i) {
        CompositionSegment& segment = segments_[i];
        // A time on a segment's edge or outside the track cuts nothing, so no empty segment arises
        // and repeating a cut is harmless.
        if (targetTime <= segment.target.start || targetTime >= segment.target.end()) {
            continue;
        }
        CompositionSegment tail = segment;
        // An unwarped empty edit has no media to map, so its source is cut at the plain distance
        // from its start. A warped one still goes through the map, as the tail's origins below are
        // worked out from the result.
        Time sourceSplit = segment.isEmptyEdit() && !segment.warp
                               ? segment.source.start + (targetTime - segment.target.start)
                               : segment.sourceTimeFor(targetTime);
        if (segment.warp) {
            const Time played = segment.reversed ? segment.source.end() - sourceSplit
                                                 : sourceSplit - segment.source.start;
            // Both halves share the map; only the tail's origins move on, by what the first half
            // plays and by the time it fills.
            tail.warp.sourceOrigin += played.seconds();
            tail.warp.targetOrigin += (targetTime - segment.target.start).seconds();
        }
        segment.target = makeRangeFromStartToEnd(segment.target.start, targetTime);
        tail.target = makeRangeFromStartToEnd(targetTime, tail.target.end());
        // A reversed segment's first part plays the end of its source.
        CompositionSegment& early = segment.reversed ? tail : segment;
        CompositionSegment& late = segment.reversed ? segment : tail;
        // Read before either half is written, because `early` or `late` is `segment` itself.
        // Reversed source 10-14 s on target 0-4 s, cut at 1 s, splits at 13: the first half keeps
        // 13-14, the tail 10-13.
        const Time sourceStart = segment.source.start;
        const Time sourceEnd = segment.source.end();
        early.source = makeRangeFromStartToEnd(sourceStart, sourceSplit);
        late.source = makeRangeFromStartToEnd(sourceSplit, sourceEnd);
        segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        return;
    }
}

void CompositionTrack::appendSegment(CompositionSegment segment) {
    segments_.push_back(std::move(segment));
}

bool CompositionTrack::insertTimeRange(TimeRange range, const std::shared_ptr<const Asset>& asset,
                                       const AssetTrack& track, Time atTime, MediaError* error) {
    auto fail = [&](std::string text) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, std::move(text)};
        }
        return false;
    };
    if (!asset || !range.start.isValid() || !range.duration.isValid() || !atTime.isValid() ||
        range.duration <= kCMTimeZero || atTime < kCMTimeZero) {
        return fail("The time range to insert is not valid.");
    }
    if (track.mediaType != mediaType_) {
        return fail("The source track holds another kind of media.");
    }
    // Only media the track really has can play. Inserting 0-10 s of a track that covers 2-8 s
    // gives pieces of 2, 6 and 2 s.
    TimeRange media = range.intersection(track.timeRange);
    if (media.isEmpty()) {
        return fail("The time range to insert holds none of the track's media.");
    }

    // Pieces in composition time: an empty edit before the media, the media, one after it.
    std::vector<CompositionSegment> pieces;
    if (media.start > range.start) {
        pieces.push_back({nullptr, {}, {range.start, media.start - range.start}, {}, {}, false});
    }
    pieces.push_back({asset, track, media, {}, {}, false});
    if (media.end() < range.end()) {
        pieces.push_back({nullptr, {}, {media.end(), range.end() - media.end()}, {}, {}, false});
    }
    // Laid end to end at their own speed, the pieces fill exactly `range.duration`, which is how
    // far the later segments move below. At 5 s the example gives targets 5-7, 7-13 and 13-15.
    Time cursor = atTime;
    for (CompositionSegment& piece : pieces) {
        piece.target = {cursor, piece.source.duration};
        cursor = cursor + piece.source.duration;
    }

    Time trackEnd = segments_.empty() ? kCMTimeZero : segments_.back().target.end();
    // Inserting past the end fills the gap with an empty edit, so the track stays continuous.
    if (atTime > trackEnd) {
        segments_.push_back(
            {nullptr, {}, {trackEnd, atTime - trackEnd}, {trackEnd, atTime - trackEnd}, {}, false});
    }
    splitAt(atTime);
    // After the cut, each segment from here on starts at or after `atTime`. At the track's end
    // this is end(), and the pieces are appended.
    auto insertAt =
        std::find_if(segments_.begin(), segments_.end(),
                     [&](const CompositionSegment& s) { return s.target.start >= atTime; });
    for (auto it = insertAt; it != segments_.end(); ++it) {
        it->target.start = it->target.start + range.duration;
    }
    segments_.insert(insertAt, pieces.begin(), pieces.end());
    return true;
}

bool CompositionTrack::holdsRetimedSegments(TimeRange range, Retiming retiming) const {
    for (const CompositionSegment& segment : segments_) {
        // Segments that merely touch the range at an edge do not overlap it.
        bool overlaps = segment.target.start < range.end() && segment.target.end() > range.start;
        // Empty edits never count as scaled, since they have no media whose rate could differ.
        bool scaled = !segment.isEmptyEdit() && segment.source.duration != segment.target.duration;
        if (overlaps && (segment.warp || (retiming == Retiming::warpedOrScaled && scaled))) {
            return true;
        }
    }
    return false;
}

void CompositionTrack::scaleTimeRange(TimeRange range, Time toDuration) {
    if (range.duration <= kCMTimeZero || !toDuration.isValid() || toDuration < kCMTimeZero) {
        return;
    }
    // A warped segment takes its timing from the map and ignores its target duration, so
    // stretching the target would not change how it plays.
    if (holdsRetimedSegments(range, Retiming::warped)) {
        return;
    }
    splitAt(range.start);
    splitAt(range.end());
    // Negative when the range shrinks. Scaling 2-6 s to 2 s gives -2, so a segment at 6 moves to 4
    // and one at 4-6 becomes 3-4.
    Time shift = toDuration - range.duration;
    for (CompositionSegment& segment : segments_) {
        if (segment.target.start >= range.end()) {
            segment.target.start = segment.target.start + shift;
        } else if (segment.target.start >= range.start) {
            // Start and end are each scaled from the range's start, not the duration alone, so
            // neighbours get the same value for their common edge and still meet after rounding.
            Time newStart = range.start + scaleOffset(segment.target.start - range.start,
                                                      toDuration, range.duration);
            Time newEnd = range.start + scaleOffset(segment.target.end() - range.start, toDuration,
                                                    range.duration);
            segment.target = makeRangeFromStartToEnd(newStart, newEnd);
        }
    }
}

bool CompositionTrack::warpTimeRange(TimeRange range, std::shared_ptr<const TimeWarp> warp) {
    if (!warp || !range.start.isValid() || !range.duration.isValid() ||
        range.duration <= kCMTimeZero || holdsRetimedSegments(range, Retiming::warpedOrScaled)) {
        return false;
    }
    splitAt(range.start);
    splitAt(range.end());
    // Where a time inside the range lands after the warp. Neighbours use it for their common edge,
    // so they still meet.
    auto place = [&](Time time) {
        double offset = warp->targetSecondsFor((time - range.start).seconds());
        return range.start + Time::fromSeconds(offset, kWarpTimeScale);
    };
    Time shift = place(range.end()) - range.end();
    for (CompositionSegment& segment : segments_) {
        if (segment.target.start >= range.end()) {
            segment.target.start = segment.target.start + shift;
        } else if (segment.target.start >= range.start) {
            // Unscaled, so its place before the warp is its source offset into the range.
            const double origin = (segment.target.start - range.start).seconds();
            // A segment that began 1 s into the range gets source origin 1 and the map's output at
            // 1 as target origin, so it plays its own part of the common curve.
            segment.warp = {warp, origin, warp->targetSecondsFor(origin)};
            segment.target =
                makeRangeFromStartToEnd(place(segment.target.start), place(segment.target.end()));
        }
    }
    return true;
}

void CompositionTrack::clipTo(TimeRange range) {
    // Without these cuts, a segment reaching over an edge would fail the test below and be dropped
    // whole.
    splitAt(range.start);
    splitAt(range.end());
    std::vector<CompositionSegment> kept;
    for (CompositionSegment& segment : segments_) {
        if (segment.target.start >= range.start && segment.target.end() <= range.end()) {
            segment.target.start = segment.target.start - range.start;
            kept.push_back(segment);
        }
    }
    segments_ = std::move(kept);
}

CompositionTrack* Composition::addMutableTrack(MediaType type, int preferredTrackID) {
    int trackID = preferredTrackID;
    if (trackID == kCMPersistentTrackID_Invalid) {
        trackID = 1;
        for (const auto& track : tracks_) {
            // One above the highest in use, gaps left unfilled: IDs 1 and 5 give 6.
            trackID = std::max(trackID, track->trackID() + 1);
        }
    } else {
        for (const auto& track : tracks_) {
            if (track->trackID() == trackID) {
                return nullptr;
            }
        }
    }
    tracks_.push_back(std::make_unique<CompositionTrack>(trackID, type));
    // The track lives behind its own pointer, so the address given stays valid when more tracks
    // are added.
    return tracks_.back().get();
}

std::vector<CompositionTrack*> Composition::tracksWithMediaType(MediaType type) {
    std::vector<CompositionTrack*> result;
    for (auto& track : tracks_) {
        if (track->mediaType() == type) {
            result.push_back(track.get());
        }
    }
    return result;
}

std::vector<const CompositionTrack*> Composition::tracksWithMediaType(MediaType type) const {
    std::vector<const CompositionTrack*> result;
    for (const auto& track : tracks_) {
        if (track->mediaType() == type) {
            result.push_back(track.get());
        }
    }
    return result;
}

// The end of the longest track; tracks without segments are passed over.
Time Composition::duration() const {
    Time end = kCMTimeZero;
    for (const auto& track : tracks_) {
        if (!track->segments().empty()) {
            end = max(end, track->segments().back().target.end());
        }
    }
    return end;
}

std::shared_ptr<Composition> Composition::clippedTo(TimeRange range) const {
    auto clipped = std::make_shared<Composition>();
    for (const auto& track : tracks_) {
        // The segment list is copied, so clipping leaves this composition as it was; the assets
        // and warp maps are shared.
        auto copy = std::make_unique<CompositionTrack>(*track);
        copy->clipTo(range);
        clipped->tracks_.push_back(std::move(copy));
    }
    return clipped;
}

// `asset` is used at once and must not be null. Tracks keep the asset's IDs, and one whose ID is
// already taken is left out.
std::shared_ptr<Composition> Composition::fromAsset(const std::shared_ptr<const Asset>& asset) {
    auto composition = std::make_shared<Composition>();
    for (const AssetTrack& source : asset->tracks()) {
        CompositionTrack* track = composition->addMutableTrack(source.mediaType, source.trackID);
        if (!track) {
            continue;
        }
        track->preferredTransform = source.preferredTransform;
        if (!source.timeRange.isEmpty()) {
            // Placed at its own start time, so that tracks keep their offsets to each other: sound
            // starting at 0.5 s gets an empty edit of 0.5 s before it.
            track->insertTimeRange(source.timeRange, asset, source, source.timeRange.start);
        }
    }
    return composition;
}

}  // namespace media
