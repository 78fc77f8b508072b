/*
 * Runs a whole export on the calling thread: it opens the muxer, adds the picture and sound
 * streams, writes the header, feeds pictures to the video encoder and finishes the file. Each
 * picture is encoded one step late, because its duration is known only when the next one arrives.
 * Sound is written up to each new picture's time, so that the two streams interleave. The steps
 * share one MediaError, which the lambdas fill and the function returns when a step fails.
 */
#include <cmath>

#include "media/export/EncoderSettings.h"
#include "media/export/ExportJob.h"
#include "media/export/InterpolatedFrameSource.h"
#include "media/export/Muxer.h"
#include "media/export/PictureSlots.h"
#include "media/export/SoundOutput.h"
#include "media/export/VideoEncoder.h"
#include "media/export/VideoFrameSource.h"

namespace media {
namespace {

MediaError cancelledError() {
    return {MediaErrorCode::cancelled, "The export was cancelled."};
}

// Gives the first segment that is not an empty edit, or null when the track has none. Callers use
// it both to test whether a track is worth exporting and to read the picture settings from.
const CompositionSegment* firstMediaSegment(const CompositionTrack& track) {
    for (const CompositionSegment& segment : track.segments()) {
        if (!segment.isEmptyEdit()) {
            return &segment;
        }
    }
    return nullptr;
}

// The average rate of the output pictures: the source's rate at the segment's speed.
double outputFrameRate(const CompositionSegment& segment) {
    double rate =
        segment.sourceTrack.nominalFrameRate > 0 ? segment.sourceTrack.nominalFrameRate : 30.0;
    // Two seconds of source shown in one second give a speed of 2, so a 30 fps source comes out at
    // 60, unless the cap is lower.
    double speed = segment.source.duration.seconds() / segment.target.duration.seconds();
    return std::min(rate * speed, static_cast<double>(kMaxOutputFrameRate));
}

// Where the track's first picture shows: its first media's first picture, on the timeline.
Time firstPictureTime(const CompositionTrack& track) {
    const CompositionSegment* first = firstMediaSegment(track);
    if (!first || first->reversed || first->warp) {
        return kCMTimeZero;
    }
    // The source may begin later than the segment asks: if the segment starts at 0 s and the track
    // at 0.5 s, the answer is where 0.5 s falls on the timeline.
    return first->targetTimeFor(max(first->source.start, first->sourceTrack.timeRange.start));
}

// The pictures the encoder gets, in output order: the track's own, or (at an interpolated frame
// rate) one per frame time with the pictures in between built from the motion.
class PictureStream {
  public:
    PictureStream(const ExportJob& job, const CompositionTrack& track, Time end) {
        if (job.interpolatedFrameRate) {
            // The lower bound of 1 also keeps the division below away from zero.
            const double rate = std::clamp(*job.interpolatedFrameRate, 1.0,
                                           static_cast<double>(kMaxOutputFrameRate));
            const Time step = Time::fromSeconds(1.0 / rate, kVideoTimeScale);
            // Frame times supplied by the job win over the even grid.
            OutputTimes times = job.interpolatedFrameTimes
                                    ? job.interpolatedFrameTimes()
                                    : uniformOutputTimes(step, end, firstPictureTime(track));
            built_ = std::make_unique<InterpolatedFrameSource>(track, std::move(times),
                                                               job.cancelled, job.reversedPictures);
            built_->start();
        } else {
            own_ = std::make_unique<VideoFrameSource>(track, job.cancelled, job.reversedPictures);
            own_->start();
        }
    }
    std::optional<TimedFrame> next() { return built_ ? built_->next() : own_->next(); }
    std::optional<MediaError> error() const { return built_ ? built_->error() : own_->error(); }

  private:
    // The constructor sets exactly one of these two, so testing built_ is enough to pick the
    // source in next() and error().
    std::unique_ptr<VideoFrameSource> own_;
    std::unique_ptr<InterpolatedFrameSource> built_;
};

}  // namespace

const CompositionTrack* firstTrackWithMedia(const Composition& composition, MediaType type) {
    for (const CompositionTrack* track : composition.tracksWithMediaType(type)) {
        if (firstMediaSegment(*track)) {
            return track;
        }
    }
    return nullptr;
}

std::optional<MediaError> runTranscode(const ExportJob& job) {
    // An M4A file takes sound only, so its pictures are ignored even when the composition has
    // some.
    const CompositionTrack* videoTrack =
        job.fileType == FileType::appleM4A ? nullptr
                                           : firstTrackWithMedia(job.composition, MediaType::video);
    const CompositionTrack* firstSound = firstTrackWithMedia(job.composition, MediaType::audio);
    if (!videoTrack && !firstSound) {
        return MediaError{MediaErrorCode::noSuchTrack, "There is no picture or sound to export."};
    }
    MediaError error;
    auto muxer = Muxer::create(job.path, job.fileType, &error);
    if (!muxer) {
        return error;
    }

    std::unique_ptr<VideoEncoder> videoEncoder;
    AVStream* videoStream = nullptr;
    Time videoEnd = kCMTimeZero;
    if (videoTrack) {
        // Not null, because firstTrackWithMedia only returns tracks that have such a segment. Its
        // size, colour and pixel shape set up the encoder for the whole track, whatever later
        // segments hold.
        const CompositionSegment* first = firstMediaSegment(*videoTrack);
        VideoEncoderSettings settings;
        settings.width = static_cast<int>(first->sourceTrack.naturalSize.width);
        settings.height = static_cast<int>(first->sourceTrack.naturalSize.height);
        settings.frameRate =
            job.interpolatedFrameRate
                ? std::min(*job.interpolatedFrameRate, static_cast<double>(kMaxOutputFrameRate))
                : outputFrameRate(*first);
        settings.colour = first->sourceTrack.colour;
        settings.pixelAspect = first->sourceTrack.pixelAspect;
        videoEncoder = VideoEncoder::create(settings, muxer->needsGlobalHeader(), &error);
        if (!videoEncoder) {
            return error;
        }
        if (job.planesHandler && *job.planesHandler) {
            videoEncoder->setPlanesHandler(*job.planesHandler);
        }
        if (job.frameHandler && *job.frameHandler) {
            videoEncoder->setFrameHandler(*job.frameHandler);
        }
        videoStream = muxer->addStream(videoEncoder->context());
        muxer->setPreferredTransform(videoStream, videoTrack->preferredTransform);
        videoEnd = videoTrack->timeRange().end();
    }

    // A null result means either no sound or a failed encoder; firstSound tells the two apart, so
    // a silent composition goes on without a sound stream.
    std::unique_ptr<SoundOutput> sound = SoundOutput::create(job, *muxer, &error);
    if (firstSound && !sound) {
        return error;
    }
    // Both streams have to be added before this point, and the sound starts only after it, as its
    // packets need a written header.
    if (!muxer->writeHeader(job.optimizeForNetwork, &error)) {
        return error;
    }
    double totalSeconds = std::max(videoEnd.seconds(), sound ? sound->endSeconds() : 0.0);
    auto report = [&](double seconds) {
        if (job.reportProgress && totalSeconds > 0) {
            job.reportProgress(static_cast<float>(std::clamp(seconds / totalSeconds, 0.0, 1.0)));
        }
    };

    if (sound) {
        sound->start();
    }
    auto writeSoundUntil = [&](double seconds) {
        return !sound || sound->writeUntil(seconds, &error);
    };
    // The encoder does not know its place in the file, so the stream index is set here before the
    // muxer takes the packet.
    PacketSink videoSink = [&](AVPacket* packet, AVRational timeBase) {
        packet->stream_index = videoStream->index;
        return muxer->write(packet, timeBase, &error);
    };

    if (videoTrack) {
        PictureStream frames(job, *videoTrack, videoEnd);
        std::optional<TimedFrame> pending;
        PictureSlots slots;
        while (std::optional<TimedFrame> next = frames.next()) {
            if (job.cancelled) {
                return cancelledError();
            }
            // Drops a picture that is not later than the pending one, which would leave that one a
            // duration of zero or less, and one at or past the track's end. The slots are asked
            // last, so they see only pictures that passed both tests.
            if ((pending && next->time <= pending->time) || next->time >= videoEnd ||
                !slots.keep(next->time)) {
                continue;
            }
            // With pictures at 0, 0.04 and 0.08 s and an end at 0.12 s, the first is encoded when
            // the second arrives, lasting 0.04 s; the third waits for the end of the loop.
            if (pending && !videoEncoder->encode(pending->frame.get(), pending->time,
                                                 next->time - pending->time, videoSink, &error)) {
                return error;
            }
            pending = std::move(next);
            if (!writeSoundUntil(pending->time.seconds())) {
                return error;
            }
            report(pending->time.seconds());
        }
        // A cancelled source ends its pictures just as a finished one does, so without this check
        // a cut-short movie would be completed as if whole.
        if (job.cancelled) {
            return cancelledError();
        }
        if (std::optional<MediaError> sourceError = frames.error()) {
            return sourceError;
        }
        if (!pending) {
            return MediaError{MediaErrorCode::decodeFailed,
                              "The movie holds no picture that can be decoded."};
        }
        // The last picture has no successor and lasts until the track's end. The flush then brings
        // out the packets the encoder still holds.
        if (!videoEncoder->encode(pending->frame.get(), pending->time, videoEnd - pending->time,
                                  videoSink, &error) ||
            !videoEncoder->flush(videoSink, &error)) {
            return error;
        }
    }
    // Writes the sound that outlasts the pictures, or all of it when there is no picture track.
    if (sound) {
        if (std::optional<MediaError> soundError = sound->writeRest(report)) {
            return soundError;
        }
    }
    if (!muxer->finish(&error)) {
        return error;
    }
    report(totalSeconds);
    return std::nullopt;
}

}  // namespace media
