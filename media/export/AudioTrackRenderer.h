#pragma once
// Plays one composition sound track into the export's timeline: each segment read, stretched
// to its place (pitch kept) and laid at its composition time; silence elsewhere. One thread.
#include <memory>

#include "media/Composition.h"
#include "media/export/AudioFormat.h"
#include "media/export/AudioSegmentReader.h"
#include "media/export/AudioStretcher.h"

namespace media {

class AudioTrackRenderer {
  public:
    AudioTrackRenderer(const CompositionTrack& track, const AudioFormat& format);
    ~AudioTrackRenderer();

    // Adds (mixes) the next `frames` samples, starting at composition sample `position`, into
    // `output` scaled by `gain(sampleIndex)`. Positions must not go backwards.
    template <typename Gain>
    void mixInto(PlanarBuffer& output, int64_t position, size_t frames, Gain gain);

    const std::optional<MediaError>& error() const { return error_; }

  private:
    struct Placement {
        const CompositionSegment* segment;
        int64_t targetStart;  // in samples
        int64_t targetEnd;
    };
    // The track's samples for [position, position + frames) into `block` (zeros where silent).
    void render(PlanarBuffer& block, int64_t position, size_t frames);
    void openSegment(size_t index);
    void fillFromSegment(PlanarBuffer& block, size_t offset, size_t frames);

    AudioFormat format_;
    std::vector<Placement> placements_;
    size_t current_ = 0;
    bool opened_ = false;
    int64_t cursor_ = 0;  // next sample the current segment gives
    std::unique_ptr<SegmentSound> reader_;
    std::unique_ptr<AudioStretcher> stretcher_;
    PlanarBuffer ready_;  // stretched samples not yet handed out
    PlanarBuffer block_;
    std::optional<MediaError> error_;
};

template <typename Gain>
void AudioTrackRenderer::mixInto(PlanarBuffer& output, int64_t position, size_t frames, Gain gain) {
    render(block_, position, frames);
    for (size_t c = 0; c < output.size(); ++c) {
        for (size_t i = 0; i < frames; ++i) {
            output[c][i] += block_[c][i] * gain(position + static_cast<int64_t>(i));
        }
    }
}

}  // namespace media
