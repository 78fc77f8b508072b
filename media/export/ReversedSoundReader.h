#pragma once
// Reads a reversed segment's source range of a sound track backwards: block by block from its
// end, each block read forwards (decoded, resampled, cut exactly) and turned round, so memory
// holds one block whatever the range's length. One thread.
#include <memory>

#include "media/Composition.h"
#include "media/export/SegmentSound.h"

namespace media {

class ReversedSoundReader final : public SegmentSound {
  public:
    static constexpr int64_t kBlockFrames = 65536;

    ReversedSoundReader(const CompositionSegment& segment, const AudioFormat& format);

    size_t read(PlanarBuffer& output, size_t frames) override;
    bool finished() const override { return delivered_ >= totalFrames_; }
    int64_t totalFrames() const override { return totalFrames_; }
    const std::optional<MediaError>& error() const override { return error_; }

  private:
    // The block before the last one read, turned round into `block_`.
    void readBlock();

    CompositionSegment segment_;
    AudioFormat format_;
    int64_t totalFrames_ = 0;
    int64_t delivered_ = 0;
    int64_t blockStart_ = 0;  // samples from the range's start where the last block read began
    PlanarBuffer block_;
    size_t blockPosition_ = 0;  // the next sample of block_ to hand out
    std::optional<MediaError> error_;
};

}  // namespace media
