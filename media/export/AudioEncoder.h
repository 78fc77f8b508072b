#pragma once
// Encodes planar float sound to AAC in frames of the encoder's size. One thread.
#include <memory>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"
#include "media/export/AudioFormat.h"
#include "media/export/PacketDrain.h"

namespace media {

class AudioEncoder {
  public:
    static std::unique_ptr<AudioEncoder> create(const AudioFormat& format, bool globalHeader,
                                                MediaError* error);

    AVCodecContext* context() const { return encoder_.get(); }
    // Samples per call: every call but the last must pass exactly this many.
    size_t frameSize() const;
    bool encode(const PlanarBuffer& samples, size_t frames, const PacketSink& sink,
                MediaError* error);
    bool flush(const PacketSink& sink, MediaError* error);

  private:
    AudioEncoder() = default;
    bool drain(const PacketSink& sink, MediaError* error);

    CodecContextPtr encoder_;
    FramePtr frame_;
    PacketPtr packet_;
    int64_t nextPts_ = 0;
};

// The output rate for a source rate: kept when AAC supports it, else 48 kHz.
int aacSampleRateFor(int sourceRate);

}  // namespace media
