#pragma once
// An edit list's retimings folded into one map from the timeline (what the render shows) to the
// source: pieces, each a stretch of the timeline playing a stretch of a source track forwards or
// backwards, evenly or along a varying rate. A trim clips the timeline, a speed scales it, a
// curve warps it and a reverse runs it backwards; each applies to the map as it stands, so they
// compose (a curve after a speed after a reverse is one warp, its rate the product of theirs).
// The pieces are composition segments, ready to export. A value; one thread at a time.
#include <memory>
#include <optional>
#include <vector>

#include "media/Composition.h"

namespace velora::editing {

class TimelineMap {
  public:
    // `pieces` as they stand, back to back from zero.
    explicit TimelineMap(std::vector<media::CompositionSegment> pieces = {});
    // `range` of `track` played as it is from zero (parts outside the track's media silent).
    static TimelineMap playing(const std::shared_ptr<const media::Asset>& asset,
                               const media::AssetTrack& track, media::TimeRange range);

    const std::vector<media::CompositionSegment>& pieces() const { return pieces_; }
    media::Time duration() const;

    // The timeline played `factor` times as fast.
    void speed(double factor);
    // The timeline played along `curve`, whose source seconds are the timeline's.
    void curve(const std::shared_ptr<const media::TimeWarp>& curve);
    // Only [start, end) of the timeline, moved to zero.
    void trim(media::Time start, media::Time end);
    // The timeline played backwards.
    void reverse();

    // The source time shown at timeline time `time`; nothing outside the timeline or in silence.
    std::optional<media::Time> sourceTimeAt(media::Time time) const;

  private:
    std::vector<media::CompositionSegment> pieces_;
};

// The timeline times of a retiming, shared by the map's pieces and by what lies on the timeline
// (where its pictures start): each is the time `time` of the timeline before the edit moves to.
media::Time spedUp(media::Time time, double factor);
media::Time alongCurve(media::Time time, const media::TimeWarp& curve);

}  // namespace velora::editing
