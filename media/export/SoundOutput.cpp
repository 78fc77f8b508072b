/*
 * Writes a composition's encoded sound to the muxer in step with a time the caller gives. create
 * adds the stream and picks the pipeline, start fetches the first packet, writeUntil catches up to
 * a time and writeRest drains what is left. next_ holds the earliest packet not yet written; start
 * must come before the writing, since both loops do nothing while it is null.
 */
#include "media/export/SoundOutput.h"

#include <algorithm>

#include "media/export/RetimedCopySound.h"
#include "media/export/SoundPipeline.h"
#include "media/threads/UsableCores.h"

namespace media {

// Without a sound track the result is null and error is left untouched, so null alone does not
// mean failure.
std::unique_ptr<SoundOutput> SoundOutput::create(const ExportJob& job, Muxer& muxer,
                                                 MediaError* error, SoundWork work) {
    const CompositionTrack* track = firstTrackWithMedia(job.composition, MediaType::audio);
    if (!track) {
        return nullptr;
    }
    const AssetTrack* source = nullptr;
    for (const CompositionSegment& segment : track->segments()) {
        if (!segment.isEmptyEdit()) {
            source = &segment.sourceTrack;
            break;
        }
    }
    AudioFormat format{aacSampleRateFor(source->sampleRate),
                       std::clamp(source->channelCount, 1, 8)};
    std::unique_ptr<SoundOutput> output(new SoundOutput(muxer, job.cancelled));
    // Beside a copy, this encoder gives the stream its parameters and time base, while
    // RetimedCopySound encodes with its own, made from the same format and header setting.
    output->encoder_ = AudioEncoder::create(format, muxer.needsGlobalHeader(), error);
    if (!output->encoder_) {
        return nullptr;
    }
    output->stream_ = muxer.addStream(output->encoder_->context());
    if (!output->stream_) {
        if (error) {
            *error = {MediaErrorCode::writeFailed, "The movie could not be written."};
        }
        return nullptr;
    }
    // Chunks are mixed apart, so an audio mix (whose volumes follow the whole timeline) and a
    // single core keep the one stream.
    const int cores = usableCores();
    if (work == SoundWork::besideCopy && !job.audioMix && cores > 1) {
        output->pipeline_ = std::make_unique<RetimedCopySound>(
            job.composition, format, muxer.needsGlobalHeader(), job.cancelled, cores);
    } else {
        output->pipeline_ = std::make_unique<SoundPipeline>(
            job.composition, job.audioMix, *output->encoder_, format, job.cancelled);
    }
    return output;
}

void SoundOutput::start() {
    pipeline_->start();
    next_ = pipeline_->next();
}

double SoundOutput::seconds(const AVPacket& packet) const {
    return av_q2d(encoder_->context()->time_base) * static_cast<double>(packet.pts);
}

// A packet exactly at the limit is written too. A pipeline that fails also leaves next_ null, so
// true can be returned then; writeRest gives that error.
bool SoundOutput::writeUntil(double until, MediaError* error) {
    while (next_ && seconds(*next_) <= until) {
        next_->stream_index = stream_->index;
        if (!muxer_.write(next_.get(), encoder_->context()->time_base, error)) {
            return false;
        }
        next_ = pipeline_->next();
    }
    return true;
}

std::optional<MediaError> SoundOutput::writeRest(const std::function<void(double)>& report) {
    MediaError error;
    while (next_) {
        if (cancelled_) {
            return MediaError{MediaErrorCode::cancelled, "The export was cancelled."};
        }
        const double reached = seconds(*next_);
        // Going a second at a time lets cancelling and progress be handled between steps: from
        // 12.0 it writes through 13.0, then reports 12.0.
        if (!writeUntil(reached + 1.0, &error)) {
            return error;
        }
        report(reached);
    }
    if (std::optional<MediaError> soundError = pipeline_->error()) {
        return soundError;
    }
    // A cancelled RetimedCopySound ends with a null packet and no error, so without this check a
    // sound cut short would pass as complete.
    if (cancelled_) {
        return MediaError{MediaErrorCode::cancelled, "The export was cancelled."};
    }
    return std::nullopt;
}

}  // namespace media
