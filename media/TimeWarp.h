#pragma once
// A monotone, continuous map from a stretch of source time to output time whose rate may vary
// within the stretch (a speed curve). Times are seconds from the stretch's start. Implementations
// are immutable once made, so any thread may read them.
namespace media {

class TimeWarp {
  public:
    virtual ~TimeWarp() = default;

    // The source seconds the warp covers.
    virtual double sourceSeconds() const = 0;
    // Output seconds at which source second `sourceSeconds` plays; strictly increasing.
    virtual double targetSecondsFor(double sourceSeconds) const = 0;
    // The exact inverse of targetSecondsFor.
    virtual double sourceSecondsFor(double targetSeconds) const = 0;
    // The playback rate at `sourceSeconds`: source seconds per output second.
    virtual double speedAt(double sourceSeconds) const = 0;

    double targetSeconds() const { return targetSecondsFor(sourceSeconds()); }
};

}  // namespace media
