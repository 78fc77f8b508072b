#include "media/playback/PlaybackClock.h"

namespace media {

Time PlaybackClock::now() const {
    if (!running_) {
        return anchor_;
    }
    auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - anchorWall_);
    return anchor_ + Time{elapsed.count(), 1000000};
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
}

void PlaybackClock::follow(Time soundTime, Time tolerance) {
    Time drift = now() - soundTime;
    if (drift > tolerance || -drift > tolerance) {
        set(soundTime);
    }
}

}  // namespace media
