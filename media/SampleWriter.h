#pragma once
// Writes pictures, each at a presentation time the caller gives, as the one H.264 track of a
// QuickTime or MPEG-4 movie. The movie is written under a temporary name and moved into place
// by finish(); a writer dropped before that leaves nothing behind. One thread at a time.
#include <memory>
#include <string>

#include "media/ExportSession.h"
#include "media/FfmpegHandles.h"
#include "media/Transform.h"

namespace media {

struct SampleWriterSettings {
    FileType fileType = FileType::quickTimeMovie;
    int width = 0;  // the pictures' size before the preferred transform
    int height = 0;
    Transform preferredTransform;
    int64_t averageBitRate = 0;  // bits per second; 0 encodes at the export's constant quality
    double frameRate = 30;       // the average rate, a hint for rate control
    // The colour description and pixel shape to keep, if any.
    const AVCodecParameters* colourSource = nullptr;
};

class Muxer;
class OutputFile;
class VideoEncoder;

class SampleWriter {
  public:
    static std::unique_ptr<SampleWriter> create(const std::string& path,
                                                const SampleWriterSettings& settings,
                                                MediaError* error = nullptr);
    ~SampleWriter();

    // Encodes `picture` (any decoded format and size) shown from `presentationTime` for
    // `duration`. Times must rise from one call to the next.
    bool append(const AVFrame* picture, Time presentationTime, Time duration,
                MediaError* error = nullptr);
    // Finishes the movie and moves it into place.
    bool finish(MediaError* error = nullptr);

  private:
    SampleWriter() = default;

    std::unique_ptr<OutputFile> output_;  // declared first: removed last, after the muxer closed it
    std::unique_ptr<Muxer> muxer_;
    std::unique_ptr<VideoEncoder> encoder_;
    AVStream* stream_ = nullptr;
    bool finished_ = false;
};

}  // namespace media
