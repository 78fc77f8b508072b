/*
 * Adds up the composition's sound tracks one block at a time. The constructor makes a renderer for
 * each track that has media and fixes the end sample; mix() then clears one shared block and lets
 * each renderer mix into it. Renderer failures do not show in the returned block, so call error()
 * after mix().
 */
#include "media/export/SoundMixer.h"

#include <cmath>

namespace media {

SoundMixer::SoundMixer(const Composition& composition, const AudioMix* mix,
                       const AudioFormat& format)
    : format_(format), block_(makePlanarBuffer(format, 0)) {
    for (const CompositionTrack* track : composition.tracksWithMediaType(MediaType::audio)) {
        bool hasMedia = false;
        for (const CompositionSegment& segment : track->segments()) {
            hasMedia = hasMedia || !segment.isEmptyEdit();
        }
        if (!hasMedia) {
            continue;
        }
        renderers_.push_back(std::make_unique<AudioTrackRenderer>(*track, format));
        // Pushed together with the renderer, so index i means the same track in both vectors. Null
        // stands for full volume.
        parameters_.push_back(mix ? mix->parametersFor(track->trackID()) : nullptr);
        // The end is in output samples: a track ending at 2.5 s gives 110250 at 44100 Hz.
        end_ = std::max<int64_t>(
            end_, std::llround(track->timeRange().end().seconds() * format.sampleRate));
    }
}

SoundMixer::~SoundMixer() = default;

// The returned block is reused, so its contents last only until the next call.
const PlanarBuffer& SoundMixer::mix(int64_t position, size_t frames) {
    for (auto& channel : block_) {
        channel.assign(frames, 0.0f);
    }
    double rate = format_.sampleRate;
    for (size_t i = 0; i < renderers_.size(); ++i) {
        if (const AudioMixInputParameters* parameters = parameters_[i]) {
            renderers_[i]->mixInto(block_, position, frames, [&](int64_t sample) {
                // Volume is looked up by time: sample 22050 at 44100 Hz asks for the volume at 0.5
                // s.
                return parameters->volumeAt(static_cast<double>(sample) / rate);
            });
        } else {
            renderers_[i]->mixInto(block_, position, frames, [](int64_t) { return 1.0f; });
        }
    }
    return block_;
}

std::optional<MediaError> SoundMixer::error() const {
    for (const auto& renderer : renderers_) {
        if (renderer->error()) {
            return renderer->error();
        }
    }
    return std::nullopt;
}

}  // namespace media
