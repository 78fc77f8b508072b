#pragma once
// An edit of media from assets: tracks made of segments that map a range of a source track
// onto a range of the composition's timeline, possibly at another rate. Built on one thread,
// then read (by an export) on another: do not change it while an export runs.
#include <memory>
#include <vector>

#include "media/Asset.h"
#include "media/TimeWarp.h"

namespace media {

// Times that a warp places are kept in this scale (1/705600000 s divides every common frame and
// sample rate exactly).
inline constexpr int32_t kWarpTimeScale = 705600000;

// A segment that plays at a varying rate: `map` maps its source time onto its target time, the
// segment's source.start being the map's source second `sourceOrigin` and its target.start the
// map's output second `targetOrigin` (a segment cut from a warped stretch keeps the whole map).
// In a reversed segment the map's source seconds run from source.end() backwards.
struct SegmentWarp {
    std::shared_ptr<const TimeWarp> map;
    double sourceOrigin = 0;
    double targetOrigin = 0;

    explicit operator bool() const { return map != nullptr; }
};

// One stretch of a composition track: `source` of the asset's track shown during `target`.
// A segment without an asset is an empty edit (silence, no picture).
struct CompositionSegment {
    std::shared_ptr<const Asset> asset;
    AssetTrack sourceTrack;
    TimeRange source;
    TimeRange target;

    // Set when the segment plays at a varying rate (see SegmentWarp).
    SegmentWarp warp;
    // The source range plays backwards: its end at target.start, its start at target.end().
    bool reversed = false;

    bool isEmptyEdit() const { return asset == nullptr; }
    // The composition time at which source time `sourceTime` plays.
    Time targetTimeFor(Time sourceTime) const;
    // The source time that plays at composition time `targetTime`.
    Time sourceTimeFor(Time targetTime) const;
};

class CompositionTrack {
  public:
    CompositionTrack(int trackID, MediaType type) : trackID_(trackID), mediaType_(type) {}

    int trackID() const { return trackID_; }
    MediaType mediaType() const { return mediaType_; }
    const std::vector<CompositionSegment>& segments() const { return segments_; }
    // From zero to the end of the last segment; empty when nothing was inserted.
    TimeRange timeRange() const;
    Size naturalSize() const;

    Transform preferredTransform;

    // Inserts `range` of `track` (of `asset`) at `atTime`, moving what was at or after it later.
    // Parts of the range outside the track's own media become empty edits. Fails with an
    // error when the range is invalid or the track is of another media type.
    bool insertTimeRange(TimeRange range, const std::shared_ptr<const Asset>& asset,
                         const AssetTrack& track, Time atTime, MediaError* error = nullptr);
    // Makes everything within `range` play at the rate that fills `toDuration`, moving what
    // follows by the difference. A range holding warped segments is left as it is.
    void scaleTimeRange(TimeRange range, Time toDuration);
    // Makes everything within `range` play along `warp` (its source second 0 at range.start),
    // moving what follows by the difference in length. Fails, changing nothing, when the range
    // holds segments already scaled or warped, or the warp is shorter than the range.
    bool warpTimeRange(TimeRange range, std::shared_ptr<const TimeWarp> warp);

    // Cuts the segment that spans `targetTime` in two there.
    void splitAt(Time targetTime);
    // Appends `segment` as it is, for a caller that has placed and timed it itself; its target
    // must start where the track ends.
    void appendSegment(CompositionSegment segment);
    // Keeps only what lies within `range`, moved to start at zero.
    void clipTo(TimeRange range);

  private:
    enum class Retiming { warped, warpedOrScaled };
    // Whether a segment overlapping `range` is retimed so.
    bool holdsRetimedSegments(TimeRange range, Retiming retiming) const;

    int trackID_;
    MediaType mediaType_;
    std::vector<CompositionSegment> segments_;
};

class Composition {
  public:
    // Gives nothing when `preferredTrackID` is taken.
    CompositionTrack* addMutableTrack(MediaType type, int preferredTrackID);
    std::vector<CompositionTrack*> tracksWithMediaType(MediaType type);
    std::vector<const CompositionTrack*> tracksWithMediaType(MediaType type) const;
    const std::vector<std::unique_ptr<CompositionTrack>>& tracks() const { return tracks_; }
    Time duration() const;

    // A copy holding only what plays within `range`, moved to start at zero.
    std::shared_ptr<Composition> clippedTo(TimeRange range) const;

    // Every track of `asset` over its own range, as the asset itself plays.
    static std::shared_ptr<Composition> fromAsset(const std::shared_ptr<const Asset>& asset);

  private:
    std::vector<std::unique_ptr<CompositionTrack>> tracks_;
};

}  // namespace media
