#pragma once
// The sound track of an export that writes it encoded: the composition's sound mixed, stretched
// and AAC-encoded beside the pictures (SoundPipeline), or in chunks on every core where the
// pictures are only copied (RetimedCopySound), its packets written as the pictures reach their
// times so that the file interleaves. Used on the export's own thread.
#include <functional>
#include <memory>

#include "media/export/AudioEncoder.h"
#include "media/export/EncodedSound.h"
#include "media/export/ExportJob.h"
#include "media/export/Muxer.h"

namespace media {

// Where the sound is made: beside pictures that are encoded (two threads, streaming), or beside
// pictures that are only copied (in chunks, on every core the process may use).
enum class SoundWork { besideEncoder, besideCopy };

class SoundOutput {
  public:
    // Adds the sound stream to `muxer` (before its header). Gives nothing when the composition
    // has no sound, or when the encoder cannot be opened (`error` then says why).
    static std::unique_ptr<SoundOutput> create(const ExportJob& job, Muxer& muxer,
                                               MediaError* error,
                                               SoundWork work = SoundWork::besideEncoder);

    // Starts the encoding, once the muxer's header is written.
    void start();
    double endSeconds() const { return pipeline_->endSeconds(); }
    int sampleRate() const { return encoder_->context()->sample_rate; }
    // Writes every packet that starts at or before `seconds`.
    bool writeUntil(double seconds, MediaError* error);
    // Writes the rest, reporting the time reached; the error that stopped it, if any.
    std::optional<MediaError> writeRest(const std::function<void(double)>& report);

  private:
    SoundOutput(Muxer& muxer, const std::atomic<bool>& cancelled)
        : muxer_(muxer), cancelled_(cancelled) {}
    double seconds(const AVPacket& packet) const;

    Muxer& muxer_;
    const std::atomic<bool>& cancelled_;
    std::unique_ptr<AudioEncoder> encoder_;
    std::unique_ptr<EncodedSound> pipeline_;
    AVStream* stream_ = nullptr;
    PacketPtr next_;  // null at the end
};

}  // namespace media
