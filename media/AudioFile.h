#pragma once
// Sound files as planar float samples: a reader that decodes the first sound track of any
// media file block by block, and a writer that encodes blocks to AAC in an M4A file (written
// under a temporary name and moved into place by finish()). One thread at a time each.
#include <memory>
#include <optional>
#include <string>

#include "media/MediaError.h"
#include "media/StreamDecoder.h"
#include "media/export/AudioFormat.h"

namespace media {

class AudioEncoder;
class Muxer;
class OutputFile;

class AudioFileReader {
  public:
    // Gives nothing (and fills `error`) when the file cannot be read or has no sound.
    static std::unique_ptr<AudioFileReader> open(const std::string& path,
                                                 MediaError* error = nullptr);
    ~AudioFileReader();

    // The file's own rate and channel count, in which read() delivers the samples.
    const AudioFormat& processingFormat() const { return format_; }
    // Reads the next frames (at most `maxFrames`) into the start of each channel of `into`,
    // which is sized to hold them; gives how many were read, 0 at the end or on an error.
    size_t read(PlanarBuffer& into, size_t maxFrames);
    const std::optional<MediaError>& error() const { return error_; }

  private:
    AudioFileReader() = default;
    // Decodes the next frame into `pending_`; false at the end or on an error.
    bool decodeMore();

    std::unique_ptr<StreamDecoder> decoder_;
    SwrPtr converter_;
    AVChannelLayout converterInput_{};
    int converterInputFormat_ = -1;
    int converterInputRate_ = 0;
    AudioFormat format_;
    PlanarBuffer pending_;
    size_t pendingFrames_ = 0;
    size_t pendingOffset_ = 0;
    // The track's own length: decoders give AAC's padding after the last sample too.
    std::optional<int64_t> framesLeft_;
    std::optional<MediaError> error_;
};

class AudioFileWriter {
  public:
    // An AAC M4A file with the sound's rate and channel count; the rate must be one AAC has.
    static std::unique_ptr<AudioFileWriter> create(const std::string& path,
                                                   const AudioFormat& format,
                                                   MediaError* error = nullptr);
    ~AudioFileWriter();

    // Appends the first `frames` samples of each channel of `samples`.
    bool write(const PlanarBuffer& samples, size_t frames, MediaError* error = nullptr);
    // Encodes what is left, finishes the file and moves it into place.
    bool finish(MediaError* error = nullptr);

  private:
    AudioFileWriter() = default;
    bool encodePending(MediaError* error);

    std::unique_ptr<OutputFile> output_;  // declared first: removed last, after the muxer closed it
    std::unique_ptr<Muxer> muxer_;
    std::unique_ptr<AudioEncoder> encoder_;
    int streamIndex_ = 0;
    PlanarBuffer pending_;  // one encoder frame
    size_t pendingFrames_ = 0;
    bool finished_ = false;
};

}  // namespace media
