#pragma once
// An edit of media from assets: tracks made of segments that map a range of a source track
// onto a range of the composition's timeline, possibly at another rate. Built on one thread,
// then read (by an export) on another: do not change it while an export runs.
#include <memory>
#include <vector>

#include "media/Asset.h"

namespace media {

// One stretch of a composition track: `source` of the asset's track shown during `target`.
// A segment without an asset is an empty edit (silence, no picture).
struct CompositionSegment {
    std::shared_ptr<const Asset> asset;
    AssetTrack sourceTrack;
    TimeRange source;
    TimeRange target;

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
    // follows by the difference.
    void scaleTimeRange(TimeRange range, Time toDuration);

    // Cuts the segment that spans `targetTime` in two there.
    void splitAt(Time targetTime);
    // Keeps only what lies within `range`, moved to start at zero.
    void clipTo(TimeRange range);

  private:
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
