#include "media/export/PictureSlots.h"

#include <cmath>

#include "media/export/EncoderSettings.h"

namespace media {
namespace {

// How early (in slots of 1/kMaxOutputFrameRate s) a picture may come and still count as in the
// next slot.
constexpr double kEarliness = 0.45;
// The least distance between two kept pictures, in slots: pictures further apart than this but
// closer than a slot are a rhythm's unevenness, not faster material.
constexpr double kLeastGap = 0.75;

}  // namespace

bool PictureSlots::keep(Time time) {
    const double slots = time.seconds() * kMaxOutputFrameRate;
    // Never more pictures than slots so far, nor two closer than most of a slot.
    if (static_cast<double>(kept_) > std::floor(slots + kEarliness) ||
        (lastKept_ && slots - *lastKept_ < kLeastGap)) {
        return false;
    }
    ++kept_;
    lastKept_ = slots;
    return true;
}

}  // namespace media
