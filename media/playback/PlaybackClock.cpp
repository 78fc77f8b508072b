#include "media/playback/PlaybackClock.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

// How far from normal speed the clock runs while it catches up with the sound.
constexpr double kLargestRateChange = 0.1;
// A drift is taken up over about this many seconds (until the rate limit caps it).
constexpr double kCatchUpSeconds = 0.5;

}  // namespace

Time PlaybackClock::now() const {
    if (!running_) {
        return anchor_;
    }
    auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - anchorWall_);
    auto advanced =
        static_cast<int64_t>(std::llround(static_cast<double>(elapsed.count()) * rate_));
    return anchor_ + Time{advanced, 1000000};
}

void PlaybackClock::start() {
    if (!running_) {
        anchorWall_ = SteadyClock::now();
        running_ = true;
    }
}

void PlaybackClock::stop() {
    if (running_) {
        anchor_ = now();
        running_ = false;
    }
}

void PlaybackClock::set(Time time) {
    anchor_ = time;
    anchorWall_ = SteadyClock::now();
    rate_ = 1.0;
}

void PlaybackClock::reanchor() {
    Time current = now();
    anchor_ = current;
    anchorWall_ = SteadyClock::now();
}

void PlaybackClock::follow(Time soundTime) {
    Time drift = now() - soundTime;
    if (drift > kResynchroniseDrift || -drift > kResynchroniseDrift) {
        set(soundTime);
        return;
    }
    reanchor();
    rate_ = 1.0 -
            std::clamp(drift.seconds() / kCatchUpSeconds, -kLargestRateChange, kLargestRateChange);
}

}  // namespace media
