#pragma once
// Joins sound stretched in overlapping chunks into one stream: each chunk is slid by a few
// milliseconds to where it best matches the chunk before it over their overlap, then crossfaded
// into it. The slide matters: two stretchers started at different places give the same tone at
// different phases, and a plain crossfade of the two would cancel it for a moment. Any thread.
#include <cstdint>
#include <span>

#include "media/export/AudioFormat.h"

namespace media {

// One chunk's stretched samples, standing for the output from `start` on, slid by `shift`.
struct StretchedChunk {
    int64_t start = 0;
    int64_t shift = 0;
    PlanarBuffer samples;

    // The chunk's sample for output sample `at` of channel `channel`, 0 outside it.
    float at(size_t channel, int64_t sample) const {
        const int64_t index = sample - shift - start;
        const std::vector<float>& values = samples[channel];
        return index >= 0 && index < static_cast<int64_t>(values.size())
                   ? values[static_cast<size_t>(index)]
                   : 0.0f;
    }
};

// How far a chunk may slide and how long its crossfade with the one before lasts (centred on
// their boundary), in samples.
struct SpliceShape {
    int64_t maxShift = 0;
    int64_t fade = 0;

    // 10 ms each way (a tone of 50 Hz and up can be brought into phase) and a 20 ms crossfade.
    static SpliceShape forRate(int sampleRate);
};

// The slide of `after` that best continues `before` (already placed) around output sample
// `boundary`: the highest normalised correlation over the crossfade, no slide for silence.
int64_t bestShift(const StretchedChunk& before, const StretchedChunk& after, int64_t boundary,
                  const SpliceShape& shape);

// Output samples [from, to) of consecutive placed chunks, chunk i owning output samples
// [boundaries[i], boundaries[i + 1]) and crossfaded with its neighbours inside the window, into
// `output` (resized). `boundaries` holds one entry more than `chunks`.
void renderSpliced(std::span<const StretchedChunk* const> chunks,
                   std::span<const int64_t> boundaries, int64_t from, int64_t to,
                   const SpliceShape& shape, PlanarBuffer& output);

}  // namespace media
