#include "media/export/PictureSlots.h"

#include <cmath>

#include "media/export/EncoderSettings.h"

namespace media {
namespace {

// A picture this much of a slot (1/kMaxOutputFrameRate s) after the last one kept comes at the
// clip's own rate, early only by the container's rounding.
constexpr double kNearlyASlot = 0.9;

}  // namespace

bool PictureSlots::keep(Time time) {
    const double slots = time.seconds() * kMaxOutputFrameRate;
    const auto slot = static_cast<int64_t>(std::floor(slots));
    // The first picture in each slot; or one nearly a slot after the last kept, in the slot after
    // it, so long as that slot is not yet ahead of the picture's own.
    const bool firstInSlot = !lastSlot_ || slot > *lastSlot_;
    const bool roundedEarly = lastSlot_ && slots - lastKept_ >= kNearlyASlot && slot >= *lastSlot_;
    if (!firstInSlot && !roundedEarly) {
        return false;
    }
    lastSlot_ = firstInSlot ? slot : *lastSlot_ + 1;
    lastKept_ = slots;
    return true;
}

}  // namespace media
