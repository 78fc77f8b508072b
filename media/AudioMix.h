#pragma once
// Volume settings for the sound tracks of an export: a level per track over time, set as
// constant levels from a moment on and as linear ramps over ranges. Any thread.
#include <vector>

#include "media/Time.h"

namespace media {

class AudioMixInputParameters {
  public:
    explicit AudioMixInputParameters(int trackID) : trackID_(trackID) {}

    int trackID() const { return trackID_; }
    // From `atTime` on (until the next setting) the track plays at `volume`.
    void setVolume(float volume, Time atTime);
    // Over `range` the level goes linearly from `startVolume` to `endVolume`, then stays there.
    void setVolumeRamp(float startVolume, float endVolume, TimeRange range);
    // The level at composition time `seconds`; 1 before any setting.
    float volumeAt(double seconds) const;

  private:
    struct Ramp {
        double startSeconds;
        double endSeconds;  // == startSeconds for a step
        float startVolume;
        float endVolume;
    };
    int trackID_;
    std::vector<Ramp> ramps_;  // ordered by start
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;
    // The settings for `trackID`, or nothing (full volume).
    const AudioMixInputParameters* parametersFor(int trackID) const;
};

}  // namespace media
