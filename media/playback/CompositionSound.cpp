/*
 * Mixes the composition's sound from a seek's target on and queues it in chunks of interleaved
 * bytes. position() clips the composition to what remains and builds a mixer over it; decodeNext()
 * mixes the next stretch at `cursor_`, has interleave() convert it to the output format, and
 * pushes it. The cursor counts samples from `origin_`, so the two together give each chunk its
 * composition time.
 */
#include "media/playback/CompositionSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {

std::unique_ptr<CompositionSound> CompositionSound::open(
    std::shared_ptr<const Composition> composition, std::shared_ptr<const AudioMix> mix,
    const SoundFormat& format, MediaError* error) {
    if (format.sampleRate <= 0 || format.channels <= 0) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, "The sound output format is not valid."};
        }
        return nullptr;
    }
    if (!composition || composition->tracksWithMediaType(MediaType::audio).empty()) {
        if (error) {
            *error = {MediaErrorCode::invalidArgument, "The edit has no sound."};
        }
        return nullptr;
    }
    std::unique_ptr<CompositionSound> sound(
        new CompositionSound(std::move(composition), std::move(mix), format));
    return sound;
}

CompositionSound::CompositionSound(std::shared_ptr<const Composition> composition,
                                   std::shared_ptr<const AudioMix> mix, const SoundFormat& format)
    : SoundSource(worker_, format), composition_(std::move(composition)), mix_(std::move(mix)) {}

std::optional<MediaError> CompositionSound::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void CompositionSound::position(const SeekRequest& request) {
    // The mixer was built on `*rest_`, so it goes first.
    mixer_.reset();
    rest_.reset();
    cursor_ = 0;
    const Time duration = composition_->duration();
    origin_ = std::clamp(request.target, kCMTimeZero, duration);
    // A target at or past the end leaves no mixer, which decodeNext() answers with the end of the
    // stream.
    if (origin_ >= duration) {
        return;
    }
    // The mixer plays from its start: clipped to the rest, no segment is read from before the
    // target (a stretch would otherwise be run over everything before it).
    rest_ = composition_->clippedTo({origin_, duration - origin_});
    std::shared_ptr<const AudioMix> mix = mix_;
    mixer_ = std::make_unique<SoundMixer>(*rest_, mix.get(),
                                          AudioFormat{format_.sampleRate, format_.channels});
}

void CompositionSound::interleave(const PlanarBuffer& mixed, size_t frames,
                                  std::vector<uint8_t>& bytes) const {
    const auto channels = static_cast<size_t>(format_.channels);
    bytes.resize(frames * static_cast<size_t>(format_.bytesPerFrame()));
    for (size_t i = 0; i < frames; ++i) {
        // Output channel c takes mixed plane c, or the last plane when there are fewer: two planes
        // into six channels put plane 1 on channels 1 to 5. At least one plane is needed.
        for (size_t c = 0; c < channels; ++c) {
            // A mono mix feeds every channel; extra mixed channels fold onto the last.
            const float sample = std::clamp(mixed[std::min(c, mixed.size() - 1)][i], -1.0f, 1.0f);
            // With 2 channels, channel 1 of frame 3 is sample 7: byte 28 as float, byte 14 as
            // 16-bit.
            const size_t at = i * channels + c;
            if (format_.sampleType == SampleType::float32) {
                std::memcpy(bytes.data() + at * 4, &sample, 4);
            } else {
                // The clamp above keeps the product within ±32767, so the cast cannot overflow:
                // 0.5 gives 16383.5, rounded to 16384.
                const auto value = static_cast<int16_t>(std::lround(sample * 32767.0f));
                std::memcpy(bytes.data() + at * 2, &value, 2);
            }
        }
    }
}

DecodeStep CompositionSound::decodeNext(const SeekRequest& request) {
    if (!mixer_ || mixer_->empty() || cursor_ >= mixer_->endSample()) {
        if (mixer_) {
            // A mixer error is picked up only here, once there is nothing more to mix.
            if (std::optional<MediaError> failure = mixer_->error()) {
                std::lock_guard lock(mutex_);
                error_ = failure;
            }
        }
        return DecodeStep::endOfStream;
    }
    // The last chunk is cut to the samples that are left.
    const auto frames = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(kChunkFrames), mixer_->endSample() - cursor_));
    const PlanarBuffer& mixed = mixer_->mix(cursor_, frames);
    SoundChunk chunk;
    interleave(mixed, frames, chunk.bytes);
    // Worked out from the cursor instead of summed over chunks, so rounding does not build up: at
    // 48000 Hz a cursor of 24000 starts 0.5 s after the origin.
    chunk.start = origin_ + Time(cursor_, format_.sampleRate);
    chunk.generation = request.generation;
    // Moves on even when the push below is refused; the next position() sets it back to 0.
    cursor_ += static_cast<int64_t>(frames);
    return worker_.push(std::move(chunk), request.generation) ? DecodeStep::more
                                                              : DecodeStep::superseded;
}

}  // namespace media
