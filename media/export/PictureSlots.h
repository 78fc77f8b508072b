#pragma once
// Which pictures an export keeps so that the result shows at most kMaxOutputFrameRate pictures a
// second: faster material (twice a 59.94 fps clip) drops pictures evenly, while a clip that is
// no faster keeps every picture, however its container rounded the times (milliseconds, 90 kHz
// ticks with jitter put pictures 16.5 ms apart) and however unevenly a phone spaced them. One
// thread.
#include <cstdint>
#include <optional>

#include "media/Time.h"

namespace media {

class PictureSlots {
  public:
    // Whether the picture shown at `time` (later than the one before) is kept.
    bool keep(Time time);

  private:
    std::optional<int64_t> lastSlot_;  // the slot the last kept picture took
    double lastKept_ = 0;              // where it lies, in slots
};

}  // namespace media
