#pragma once
// The sound track of an export that writes it encoded: the composition's sound mixed, stretched
// and AAC-encoded beside the pictures (SoundPipeline), its packets written as the pictures reach
// their times so that the file interleaves. Used on the export's own thread.
#include <functional>
#include <memory>

#include "media/export/AudioEncoder.h"
#include "media/export/ExportJob.h"
#include "media/export/Muxer.h"
#include "media/export/SoundPipeline.h"

namespace media {

class SoundOutput {
  public:
    // Adds the sound stream to `muxer` (before its header). Gives nothing when the composition
    // has no sound, or when the encoder cannot be opened (`error` then says why).
    static std::unique_ptr<SoundOutput> create(const ExportJob& job, Muxer& muxer,
                                               MediaError* error);

    // Starts the encoding, once the muxer's header is written.
    void start();
    double endSeconds() const { return pipeline_->endSeconds(); }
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
    std::unique_ptr<SoundPipeline> pipeline_;
    AVStream* stream_ = nullptr;
    PacketPtr next_;  // null at the end
};

}  // namespace media
