#pragma once
// The player's clock: a media time that advances on the steady clock while it runs and holds
// while it stops. With sound, the output's heard time steers it: small drifts are taken up by
// running up to 10% fast or slow for a while (so pictures never jump for the sound's jitter),
// larger ones (a device that stalls, or jumps) by jumping to the sound, so the pictures wait for
// a stalled sound instead of running away from it. Without sound it is the silent clock. One
// thread.
#include <chrono>

#include "media/Time.h"

namespace media {

class PlaybackClock {
  public:
    // Beyond this the clock jumps to the sound instead of catching up gradually: more than the
    // heard time's own jitter (a device reports it in steps of tens of milliseconds), little
    // enough that lips stay with the voice.
    static constexpr Time kResynchroniseDrift{50, 1000};

    Time now() const;
    bool isRunning() const { return running_; }
    void start();
    void stop();
    // Jumps to `time`, running or not, at normal speed.
    void set(Time time);
    // Steers towards the time the listener hears now.
    void follow(Time soundTime);

  private:
    using SteadyClock = std::chrono::steady_clock;
    void reanchor();

    Time anchor_ = kCMTimeZero;  // the media time at anchorWall_ (or the held time)
    SteadyClock::time_point anchorWall_;
    double rate_ = 1.0;  // media seconds per steady second while catching up with the sound
    bool running_ = false;
};

}  // namespace media
