#include "media/export/AudioStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace media {

AudioStretcher::AudioStretcher(const AudioFormat& format, double timeRatio, int64_t outputFrames)
    : format_(format), remaining_(outputFrames) {
    using RB = RubberBand::RubberBandStretcher;
    // The finer (R3) engine keeps speech and music natural at every ratio from 0.5 to 4. Its
    // short window halves its cost with no measurable pitch error. The pitch never changes, so
    // the engine's resampler is left out (high-consistency pitch mode would run it on every
    // block, more than half the engine's cost): about 0.05 s of CPU per second of stereo sound
    // at 0.5x. Sound stretching must not slow a render that the picture encoder already fills
    // both cores with.
    RB::Options options = RB::OptionProcessRealTime | RB::OptionEngineFiner |
                          RB::OptionChannelsTogether | RB::OptionWindowShort;
    stretcher_ =
        std::make_unique<RB>(static_cast<size_t>(format.sampleRate),
                             static_cast<size_t>(format.channels), options, timeRatio, 1.0);
    stretcher_->setMaxProcessSize(maxBlock_);
    toDiscard_ = static_cast<int64_t>(stretcher_->getStartDelay());
}

AudioStretcher::~AudioStretcher() = default;

void AudioStretcher::process(const PlanarBuffer& input, size_t frames, bool final,
                             PlanarBuffer& output) {
    std::vector<const float*> pointers(static_cast<size_t>(format_.channels));
    size_t offset = 0;
    do {
        size_t block = std::min(maxBlock_, frames - offset);
        for (size_t c = 0; c < pointers.size(); ++c) {
            pointers[c] = input[c].data() + offset;
        }
        offset += block;
        bool last = final && offset >= frames;
        stretcher_->process(pointers.data(), block, last);
        collect(output);
    } while (offset < frames);
    if (final) {
        finished_ = true;
        collect(output);
        // The engine may give a few samples fewer than owed: pad with silence.
        if (remaining_ > 0) {
            for (auto& channel : output) {
                channel.insert(channel.end(), static_cast<size_t>(remaining_), 0.0f);
            }
            remaining_ = 0;
        }
    }
}

void AudioStretcher::collect(PlanarBuffer& output) {
    std::vector<float*> pointers(static_cast<size_t>(format_.channels));
    std::vector<std::vector<float>> scratch(pointers.size());
    while (true) {
        int available = stretcher_->available();
        if (available <= 0) {
            return;
        }
        size_t count = static_cast<size_t>(available);
        for (size_t c = 0; c < pointers.size(); ++c) {
            scratch[c].resize(count);
            pointers[c] = scratch[c].data();
        }
        size_t got = stretcher_->retrieve(pointers.data(), count);
        size_t skip = static_cast<size_t>(std::min<int64_t>(toDiscard_, static_cast<int64_t>(got)));
        toDiscard_ -= static_cast<int64_t>(skip);
        size_t keep =
            static_cast<size_t>(std::min<int64_t>(remaining_, static_cast<int64_t>(got - skip)));
        remaining_ -= static_cast<int64_t>(keep);
        for (size_t c = 0; c < pointers.size(); ++c) {
            output[c].insert(output[c].end(),
                             scratch[c].begin() + static_cast<std::ptrdiff_t>(skip),
                             scratch[c].begin() + static_cast<std::ptrdiff_t>(skip + keep));
        }
    }
}

}  // namespace media
