#pragma once
// Reads one segment's source range of a sound track as samples of the export's format:
// decoded, resampled and cut to the exact range. One thread.
#include <memory>

#include "media/Composition.h"
#include "media/StreamDecoder.h"
#include "media/export/AudioFormat.h"
#include "media/export/SegmentSound.h"

namespace media {

class AudioSegmentReader final : public SegmentSound {
  public:
    AudioSegmentReader(const CompositionSegment& segment, const AudioFormat& format);
    ~AudioSegmentReader() override;

    size_t read(PlanarBuffer& output, size_t frames) override;
    bool finished() const override { return delivered_ >= totalFrames_; }
    int64_t totalFrames() const override { return totalFrames_; }
    const std::optional<MediaError>& error() const override { return error_; }

  private:
    bool decodeMore();
    bool configureResampler(const AVFrame* frame);

    AudioFormat format_;
    TimeRange source_;
    std::unique_ptr<StreamDecoder> decoder_;
    SwrPtr resampler_;
    int inputRate_ = 0;
    AVChannelLayout inputLayout_{};
    int inputFormat_ = -1;
    int64_t totalFrames_ = 0;  // samples the range holds at the output rate
    int64_t delivered_ = 0;
    int64_t position_ = 0;  // output-rate position of the next resampled sample, from range start
    bool positioned_ = false;
    bool sourceEnded_ = false;
    // Silence owed before `pending_`: the source's sound starts after the range does.
    int64_t silenceAhead_ = 0;
    PlanarBuffer pending_;
    std::optional<MediaError> error_;
};

}  // namespace media
