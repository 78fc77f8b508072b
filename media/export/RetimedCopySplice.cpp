/*
 * Finds where a stretched chunk lines up with the one before it, and renders output from chunks
 * already lined up. bestShift returns the slide without storing it; the caller puts it in the
 * chunk's shift, which StretchedChunk::at applies on later reads. Chunks are therefore placed from
 * first to last, each slide being measured against its predecessor's placed position. Nothing here
 * locks, so the samples and shifts being read must not change during a call.
 */
#include "media/export/RetimedCopySplice.h"

#include <cmath>
#include <numbers>

namespace media {

// At 48000 Hz this gives a slide of up to 480 samples and a fade of 960. The floor of two keeps
// half a fade from being zero, and the division by the fade in renderSpliced valid.
SpliceShape SpliceShape::forRate(int sampleRate) {
    return {std::max<int64_t>(1, sampleRate / 100), std::max<int64_t>(2, sampleRate / 50)};
}

int64_t bestShift(const StretchedChunk& before, const StretchedChunk& after, int64_t boundary,
                  const SpliceShape& shape) {
    const int64_t from = boundary - shape.fade / 2;
    const int64_t to = from + shape.fade;
    const size_t channels = std::min(before.samples.size(), after.samples.size());
    double reference = 0;
    for (size_t c = 0; c < channels; ++c) {
        for (int64_t t = from; t < to; ++t) {
            const auto value = static_cast<double>(before.at(c, t));
            reference += value * value;
        }
    }
    // Below about -100 dBFS over the window there is nothing to bring into phase.
    if (reference < 1e-10 * static_cast<double>(shape.fade * static_cast<int64_t>(channels))) {
        return 0;
    }
    int64_t best = 0;
    double bestScore = -2.0;
    for (int64_t shift = -shape.maxShift; shift <= shape.maxShift; ++shift) {
        double product = 0;
        double energy = 0;
        for (size_t c = 0; c < channels; ++c) {
            const std::vector<float>& values = after.samples[c];
            for (int64_t t = from; t < to; ++t) {
                // The candidate stands in for after.shift, which is ignored here; a positive one
                // moves the chunk later.
                const int64_t index = t - shift - after.start;
                const double value = index >= 0 && index < static_cast<int64_t>(values.size())
                                         ? static_cast<double>(values[static_cast<size_t>(index)])
                                         : 0.0;
                product += static_cast<double>(before.at(c, t)) * value;
                energy += value * value;
            }
        }
        // Dividing by both energies keeps a louder passage from winning by level alone. The tiny
        // term avoids a division by zero where the candidate's samples are silent, which then
        // score 0.
        const double score = product / std::sqrt(reference * energy + 1e-30);
        // The smaller slide wins a tie, so a chunk that already matches stays where it is.
        if (score > bestScore + 1e-9 ||
            (std::abs(score - bestScore) <= 1e-9 && std::abs(shift) < std::abs(best))) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

void renderSpliced(std::span<const StretchedChunk* const> chunks,
                   std::span<const int64_t> boundaries, int64_t from, int64_t to,
                   const SpliceShape& shape, PlanarBuffer& output) {
    const size_t channels = chunks.front()->samples.size();
    output.assign(channels,
                  std::vector<float>(static_cast<size_t>(std::max<int64_t>(0, to - from))));
    const int64_t half = shape.fade / 2;
    size_t owner = 0;
    for (int64_t t = from; t < to; ++t) {
        while (owner + 1 < chunks.size() && t >= boundaries[owner + 1]) {
            ++owner;
        }
        // Inside a crossfade: with the chunk before (early in the owner) or after (late in it).
        size_t first = chunks.size();
        if (owner > 0 && t < boundaries[owner] + half) {
            first = owner - 1;
        } else if (owner + 1 < chunks.size() && t >= boundaries[owner + 1] - half) {
            first = owner;
        }
        const auto index = static_cast<size_t>(t - from);
        if (first == chunks.size()) {
            for (size_t c = 0; c < channels; ++c) {
                output[c][index] = chunks[owner]->at(c, t);
            }
            continue;
        }
        // With a fade of 960 the position runs from 0.5 to 959.5, and the sample on the boundary,
        // at 480.5, weighs just over half. The two weights sum to 1, so chunks in phase keep their
        // level.
        const double position = static_cast<double>(t - (boundaries[first + 1] - half)) + 0.5;
        const double weight =
            0.5 - 0.5 * std::cos(std::numbers::pi * position / static_cast<double>(shape.fade));
        for (size_t c = 0; c < channels; ++c) {
            output[c][index] =
                static_cast<float>((1.0 - weight) * static_cast<double>(chunks[first]->at(c, t)) +
                                   weight * static_cast<double>(chunks[first + 1]->at(c, t)));
        }
    }
}

}  // namespace media
