#pragma once
// Writes encoded streams into an MPEG-4, QuickTime or M4A file. One thread.
#include <memory>
#include <string>

#include "media/ExportSession.h"
#include "media/FfmpegHandles.h"
#include "media/Transform.h"

namespace media {

class Muxer {
  public:
    static std::unique_ptr<Muxer> create(const std::string& path, FileType type, MediaError* error);
    ~Muxer();

    // Whether encoders must put their headers in the stream's extradata.
    bool needsGlobalHeader() const;
    AVStream* addStream(const AVCodecContext* encoder);
    AVStream* addStream(const AVCodecParameters* parameters, AVRational timeBase);
    void setPreferredTransform(AVStream* stream, const Transform& transform);
    // Index first ("fast start") when `optimizeForNetwork`: moved ahead of the samples at the end
    // (a second pass over the file), or, given `reservedIndexBytes` (which must hold the whole
    // index, or the finish fails), written into that much room kept at the start.
    bool writeHeader(bool optimizeForNetwork, MediaError* error, int64_t reservedIndexBytes = 0);
    // Takes the packet's contents; its times are in `from` and move to the stream's base.
    bool write(AVPacket* packet, AVRational from, MediaError* error);
    bool finish(MediaError* error);

  private:
    Muxer() = default;
    bool fail(int result, MediaError* error);

    AVFormatContext* format_ = nullptr;
    std::string path_;
    bool headerWritten_ = false;
    bool finished_ = false;
};

}  // namespace media
