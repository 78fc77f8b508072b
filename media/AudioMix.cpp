/*
 * Keeps a track's volume settings as ramps sorted by start and finds the level at a moment by
 * walking them in that order.
 */
#include "media/AudioMix.h"

#include <algorithm>

namespace media {

void AudioMixInputParameters::setVolume(float volume, Time atTime) {
    // A step is a ramp of no length, so volumeAt() takes its end level and never divides by zero.
    setVolumeRamp(volume, volume, {atTime, Time{0, atTime.timeScale}});
}

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume, TimeRange range) {
    Ramp ramp{range.start.seconds(), range.end().seconds(), startVolume, endVolume};
    // Goes after ramps with the same start, so the later call wins.
    auto at = std::upper_bound(ramps_.begin(), ramps_.end(), ramp.startSeconds,
                               [](double s, const Ramp& r) { return s < r.startSeconds; });
    ramps_.insert(at, ramp);
}

float AudioMixInputParameters::volumeAt(double seconds) const {
    float volume = 1.0f;
    for (const Ramp& ramp : ramps_) {
        if (seconds < ramp.startSeconds) {
            break;
        }
        if (seconds >= ramp.endSeconds) {
            volume = ramp.endVolume;
        } else {
            // From 0 to 1 over 2 to 4 s, second 2.5 gives t = 0.25 and level 0.25.
            double t = (seconds - ramp.startSeconds) / (ramp.endSeconds - ramp.startSeconds);
            volume = ramp.startVolume + static_cast<float>(t) * (ramp.endVolume - ramp.startVolume);
        }
    }
    return volume;
}

const AudioMixInputParameters* AudioMix::parametersFor(int trackID) const {
    for (const AudioMixInputParameters& parameters : inputParameters) {
        if (parameters.trackID() == trackID) {
            return &parameters;
        }
    }
    return nullptr;
}

}  // namespace media
