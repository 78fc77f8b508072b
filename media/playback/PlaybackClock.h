#pragma once
// The player's clock: a media time that advances at normal speed on the steady clock while it
// runs and holds while it stops. The sound output re-anchors it when they drift apart, so the
// pictures follow the sound; without sound it is the silent clock. One thread (the player's).
#include <chrono>

#include "media/Time.h"

namespace media {

class PlaybackClock {
  public:
    Time now() const;
    bool isRunning() const { return running_; }
    void start();
    void stop();
    // Jumps to `time`, running or not.
    void set(Time time);
    // Moves the clock to `soundTime` when they differ by more than `tolerance`.
    void follow(Time soundTime, Time tolerance);

  private:
    using SteadyClock = std::chrono::steady_clock;
    Time anchor_ = kCMTimeZero;  // the media time at anchorWall_ (or the held time)
    SteadyClock::time_point anchorWall_;
    bool running_ = false;
};

}  // namespace media
