#pragma once
// The export's reader of reversed segments' pictures, on the reverse engine's bounded memory:
// the source decoded one key-frame interval at a time from the last, the interval's pictures
// held within the reverse's memory budget and the rest in a spill file that is gone once closed.
// Immutable; play() runs on an export's decoding thread.
#include <string>

#include "media/ReversedPictureReader.h"
#include "operations/ReverseSettings.h"

namespace velora::editing {

class ReversedPictures final : public media::ReversedPictureReader {
  public:
    // With a picture box (a preview's), the pictures are held, and handed on, scaled down to fit
    // it: an interval then mostly fits in memory.
    explicit ReversedPictures(size_t memoryBudgetBytes = kDefaultFrameMemoryBudgetBytes,
                              media::Size pictureBox = {})
        : memoryBudgetBytes_(memoryBudgetBytes), pictureBox_(pictureBox) {}

    bool play(const media::CompositionSegment& segment, const Emit& emit,
              const std::atomic<bool>& cancelled, media::MediaError* error) const override;

  private:
    size_t memoryBudgetBytes_;
    media::Size pictureBox_;
};

}  // namespace velora::editing
