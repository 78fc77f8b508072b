#pragma once
// Whether an export can be a smart cut, and what it needs to know of its source: a part of one
// H.264 or HEVC (8-bit 4:2:0) picture track of an MPEG-4, QuickTime or Matroska file, unscaled and
// unfiltered, with the same part of the file's own sound (or none), into an MPEG-4 or QuickTime
// movie. One thread.
#include <memory>
#include <optional>
#include <string>

#include "media/export/ExportJob.h"
#include "media/export/VideoEncoder.h"
#include "media/smartcut/AvcConfig.h"
#include "media/smartcut/HevcConfig.h"
#include "media/smartcut/SourceScan.h"

namespace media::smartcut {

struct CodecParametersFreer {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersFreer>;

struct SpliceSource {
    std::string path;
    // The file, opened and probed to describe it; the scan reads it on.
    InputFormatPtr input;
    int pictureStream = 0;
    PictureCodec codec = PictureCodec::h264;
    int lengthSize = 4;              // of the samples' NAL unit lengths
    std::optional<AvcConfig> avc;    // H.264
    int reencodedSetId = 0;          // H.264: the re-encoded parts' parameter set identifier
    std::optional<HevcConfig> hevc;  // HEVC
    CodecParametersPtr pictureParameters;
    AVRational pictureTimeBase{1, 1};
    Time start;  // the source time shown first; it plays at zero
    Time end;    // where the kept range ends in the source
    Transform preferredTransform;
    std::optional<SoundRange> sound;
    CodecParametersPtr soundParameters;
    AVRational soundTimeBase{1, 1};
    // The re-encoded pictures' settings: the source's size, profile and level (for H.264 also
    // parameter set identifiers that the source does not use).
    VideoEncoderSettings encoder;
    // The same for the pictures before the copied part.
    VideoEncoderSettings encoderBeforeCopy;
};

// Nothing when the export asks for more than copying and re-encoding the ends can give (a
// filter, a mix, scaled time, several sources) or its source is not of a kind that splices.
std::optional<SpliceSource> describeSpliceSource(const ExportJob& job);

}  // namespace media::smartcut
