#include <cmath>

#include "media/export/AudioEncoder.h"
#include "media/export/AudioTrackRenderer.h"
#include "media/export/EncoderSettings.h"
#include "media/export/ExportJob.h"
#include "media/export/Muxer.h"
#include "media/export/VideoEncoder.h"
#include "media/export/VideoFrameSource.h"

namespace media {
namespace {

MediaError cancelledError() {
    return {MediaErrorCode::cancelled, "The export was cancelled."};
}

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
    double speed = segment.source.duration.seconds() / segment.target.duration.seconds();
    return std::min(rate * speed, static_cast<double>(kMaxOutputFrameRate));
}

// All sound tracks mixed, each at its mix volume, block by block.
class SoundMixer {
  public:
    SoundMixer(const Composition& composition, const AudioMix* mix, const AudioFormat& format)
        : format_(format), block_(makePlanarBuffer(format, 0)) {
        for (const CompositionTrack* track : composition.tracksWithMediaType(MediaType::audio)) {
            if (!firstMediaSegment(*track)) {
                continue;
            }
            renderers_.push_back(std::make_unique<AudioTrackRenderer>(*track, format));
            parameters_.push_back(mix ? mix->parametersFor(track->trackID()) : nullptr);
            end_ = std::max<int64_t>(
                end_, std::llround(track->timeRange().end().seconds() * format.sampleRate));
        }
    }

    bool empty() const { return renderers_.empty(); }
    int64_t endSample() const { return end_; }

    const PlanarBuffer& mix(int64_t position, size_t frames) {
        for (auto& channel : block_) {
            channel.assign(frames, 0.0f);
        }
        double rate = format_.sampleRate;
        for (size_t i = 0; i < renderers_.size(); ++i) {
            const AudioMixInputParameters* parameters = parameters_[i];
            if (parameters) {
                renderers_[i]->mixInto(block_, position, frames, [&](int64_t sample) {
                    return parameters->volumeAt(static_cast<double>(sample) / rate);
                });
            } else {
                renderers_[i]->mixInto(block_, position, frames, [](int64_t) { return 1.0f; });
            }
        }
        return block_;
    }

    std::optional<MediaError> error() const {
        for (const auto& renderer : renderers_) {
            if (renderer->error()) {
                return renderer->error();
            }
        }
        return std::nullopt;
    }

  private:
    AudioFormat format_;
    PlanarBuffer block_;
    std::vector<std::unique_ptr<AudioTrackRenderer>> renderers_;
    std::vector<const AudioMixInputParameters*> parameters_;
    int64_t end_ = 0;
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
        const CompositionSegment* first = firstMediaSegment(*videoTrack);
        VideoEncoderSettings settings;
        settings.width = static_cast<int>(first->sourceTrack.naturalSize.width);
        settings.height = static_cast<int>(first->sourceTrack.naturalSize.height);
        settings.frameRate = outputFrameRate(*first);
        videoEncoder = VideoEncoder::create(settings, muxer->needsGlobalHeader(), &error);
        if (!videoEncoder) {
            return error;
        }
        if (job.frameHandler && *job.frameHandler) {
            videoEncoder->setFrameHandler(*job.frameHandler);
        }
        videoStream = muxer->addStream(videoEncoder->context());
        muxer->setPreferredTransform(videoStream, videoTrack->preferredTransform);
        videoEnd = videoTrack->timeRange().end();
    }

    std::unique_ptr<SoundMixer> mixer;
    std::unique_ptr<AudioEncoder> audioEncoder;
    AVStream* audioStream = nullptr;
    AudioFormat audioFormat;
    if (firstSound) {
        const AssetTrack& source = firstMediaSegment(*firstSound)->sourceTrack;
        audioFormat.sampleRate = aacSampleRateFor(source.sampleRate);
        audioFormat.channels = std::clamp(source.channelCount, 1, 8);
        audioEncoder = AudioEncoder::create(audioFormat, muxer->needsGlobalHeader(), &error);
        if (!audioEncoder) {
            return error;
        }
        audioStream = muxer->addStream(audioEncoder->context());
        mixer = std::make_unique<SoundMixer>(job.composition, job.audioMix, audioFormat);
    }
    if (!muxer->writeHeader(job.optimizeForNetwork, &error)) {
        return error;
    }

    auto writeTo = [&](AVStream* stream) {
        return [&muxer, &error, stream](AVPacket* packet, AVRational timeBase) {
            packet->stream_index = stream->index;
            return muxer->write(packet, timeBase, &error);
        };
    };
    PacketSink videoSink = videoStream ? PacketSink(writeTo(videoStream)) : PacketSink();
    PacketSink audioSink = audioStream ? PacketSink(writeTo(audioStream)) : PacketSink();

    double totalSeconds =
        std::max(videoEnd.seconds(),
                 mixer ? static_cast<double>(mixer->endSample()) / audioFormat.sampleRate : 0.0);
    int64_t audioPosition = 0;
    auto renderSoundUntil = [&](int64_t sample) {
        if (!mixer) {
            return true;
        }
        sample = std::min(sample, mixer->endSample());
        size_t frameSize = audioEncoder->frameSize();
        while (audioPosition < sample) {
            size_t frames = static_cast<size_t>(std::min<int64_t>(
                static_cast<int64_t>(frameSize), mixer->endSample() - audioPosition));
            const PlanarBuffer& block = mixer->mix(audioPosition, frames);
            if (!audioEncoder->encode(block, frames, audioSink, &error)) {
                return false;
            }
            audioPosition += static_cast<int64_t>(frames);
        }
        return !mixer->error();
    };
    auto report = [&](double seconds) {
        if (job.reportProgress && totalSeconds > 0) {
            job.reportProgress(static_cast<float>(std::clamp(seconds / totalSeconds, 0.0, 1.0)));
        }
    };

    if (videoTrack) {
        VideoFrameSource frames(*videoTrack, job.cancelled);
        frames.start();
        std::optional<TimedFrame> pending;
        int64_t lastSlot = -1;
        while (std::optional<TimedFrame> next = frames.next()) {
            if (job.cancelled) {
                return cancelledError();
            }
            // At most one picture per 1/60 s: faster material drops frames evenly.
            int64_t slot = next->time.value * kMaxOutputFrameRate / next->time.timeScale;
            if (slot <= lastSlot || (pending && next->time <= pending->time) ||
                next->time >= videoEnd) {
                continue;
            }
            lastSlot = slot;
            if (pending && !videoEncoder->encode(pending->frame.get(), pending->time,
                                                 next->time - pending->time, videoSink, &error)) {
                return error;
            }
            pending = std::move(next);
            int64_t soundAhead =
                std::llround((pending->time.seconds() + 0.5) * audioFormat.sampleRate);
            if (!renderSoundUntil(soundAhead)) {
                return mixer && mixer->error() ? *mixer->error() : error;
            }
            report(pending->time.seconds());
        }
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
        if (!videoEncoder->encode(pending->frame.get(), pending->time, videoEnd - pending->time,
                                  videoSink, &error) ||
            !videoEncoder->flush(videoSink, &error)) {
            return error;
        }
    }
    if (mixer) {
        constexpr int64_t kProgressStep = 1 << 16;
        while (audioPosition < mixer->endSample()) {
            if (job.cancelled) {
                return cancelledError();
            }
            if (!renderSoundUntil(audioPosition + kProgressStep)) {
                return mixer->error() ? *mixer->error() : error;
            }
            report(static_cast<double>(audioPosition) / audioFormat.sampleRate);
        }
        if (!audioEncoder->flush(audioSink, &error)) {
            return error;
        }
    }
    if (!muxer->finish(&error)) {
        return error;
    }
    report(totalSeconds);
    return std::nullopt;
}

}  // namespace media
