/*
 * Turns a track's segments into sample ranges once, then walks them forward as blocks are asked
 * for. render() clears the block and opens the segment it has reached; fillFromSegment() pulls
 * samples from the reader, through a stretcher if there is one, into ready_ and copies them out.
 * current_, opened_ and cursor_ carry the place from call to call, so positions must not go back.
 * Placements point at the track's segments, which must outlive the renderer.
 */
#include "media/export/AudioTrackRenderer.h"

#include <algorithm>
#include <cmath>

#include "media/export/ReversedSoundReader.h"

namespace media {
namespace {

int64_t toSamples(Time time, int sampleRate) {
    return std::llround(time.seconds() * sampleRate);
}

// The stretch that plays a warped segment's samples at their warped times.
StretchCurve curveOf(const CompositionSegment& segment, const AudioFormat& format,
                     int64_t inputFrames) {
    const double rate = format.sampleRate;
    StretchCurve curve;
    curve.inputFrames = inputFrames;
    curve.following = CurveFollowing::perBlockRatio;
    curve.outputSampleFor = [warp = segment.warp, rate](double inputSample) {
        // At 48 kHz, input sample 24000 lies 0.5 s past the source origin; if the map puts it 1 s
        // past the target origin, the result is 48000. The warp is captured by value because the
        // stretcher keeps this function after curveOf() returns.
        return (warp.map->targetSecondsFor(warp.sourceOrigin + inputSample / rate) -
                warp.targetOrigin) *
               rate;
    };
    return curve;
}

}  // namespace

AudioTrackRenderer::AudioTrackRenderer(const CompositionTrack& track, const AudioFormat& format)
    : format_(format), ready_(makePlanarBuffer(format, 0)), block_(makePlanarBuffer(format, 0)) {
    for (const CompositionSegment& segment : track.segments()) {
        if (segment.isEmptyEdit()) {
            continue;
        }
        // Both ends are rounded from composition times, not from a length, so segments that meet
        // share one sample: at 44.1 kHz a cut at 0.12345 s is sample 5444 for both, with no gap or
        // overlap.
        int64_t start = toSamples(segment.target.start, format.sampleRate);
        int64_t end = toSamples(segment.target.end(), format.sampleRate);
        if (end > start) {
            placements_.push_back({&segment, start, end});
        }
    }
}

AudioTrackRenderer::~AudioTrackRenderer() = default;

void AudioTrackRenderer::openSegment(size_t index) {
    const Placement& placement = placements_[index];
    if (placement.segment->reversed) {
        reader_ = std::make_unique<ReversedSoundReader>(*placement.segment, format_);
    } else {
        reader_ = std::make_unique<AudioSegmentReader>(*placement.segment, format_);
    }
    if (reader_->error() && !error_) {
        error_ = reader_->error();
    }
    int64_t targetFrames = placement.targetEnd - placement.targetStart;
    stretcher_.reset();
    // A warped segment takes the curve even when the lengths match, since its speed can still vary
    // inside. Otherwise 48000 source samples for 96000 target samples give a ratio of 2, and equal
    // lengths need no stretcher.
    if (placement.segment->warp && reader_->totalFrames() > 0) {
        stretcher_ = std::make_unique<AudioStretcher>(
            format_, curveOf(*placement.segment, format_, reader_->totalFrames()), targetFrames);
    } else if (targetFrames != reader_->totalFrames() && reader_->totalFrames() > 0) {
        double ratio =
            static_cast<double>(targetFrames) / static_cast<double>(reader_->totalFrames());
        stretcher_ = std::make_unique<AudioStretcher>(format_, ratio, targetFrames);
    }
    // Samples left over from the segment before must not sound at the start of this one.
    for (auto& channel : ready_) {
        channel.clear();
    }
    cursor_ = placement.targetStart;
    opened_ = true;
}

// Produces samples of the current segment until `frames` are ready (or the segment ends).
void AudioTrackRenderer::fillFromSegment(PlanarBuffer& block, size_t offset, size_t frames) {
    constexpr size_t kReadBlock = 4096;
    while (ready_[0].size() < frames) {
        if (!stretcher_) {
            size_t before = ready_[0].size();
            reader_->read(ready_, frames - before);
            if (reader_->finished()) {
                break;
            }
            continue;
        }
        if (reader_->finished()) {
            break;
        }
        PlanarBuffer input = makePlanarBuffer(format_, 0);
        size_t got = reader_->read(input, kReadBlock);
        // The end is asked for after the read, so the block that finishes the reader is also the
        // stretcher's final one; the check above then keeps process() from being called again. A
        // block may yield nothing yet, hence the loop.
        stretcher_->process(input, got, reader_->finished(), ready_);
    }
    if (reader_->error() && !error_) {
        error_ = reader_->error();
    }
    // When the segment ends short, the rest of the block keeps the zeros render() wrote; a surplus
    // stays in ready_ for the next call.
    size_t take = std::min(frames, ready_[0].size());
    for (size_t c = 0; c < block.size(); ++c) {
        std::copy_n(ready_[c].begin(), take,
                    block[c].begin() + static_cast<std::ptrdiff_t>(offset));
        ready_[c].erase(ready_[c].begin(), ready_[c].begin() + static_cast<std::ptrdiff_t>(take));
    }
}

void AudioTrackRenderer::render(PlanarBuffer& block, int64_t position, size_t frames) {
    for (auto& channel : block) {
        channel.assign(frames, 0.0f);
    }
    int64_t end = position + static_cast<int64_t>(frames);
    while (current_ < placements_.size()) {
        const Placement& placement = placements_[current_];
        if (placement.targetStart >= end) {
            return;
        }
        if (!opened_) {
            openSegment(current_);
        }
        // Skip what the caller has passed by (an export that starts inside the segment).
        if (cursor_ < position) {
            // Stops at the segment's end: with the cursor at 1000, the end at 3000 and position
            // 5000, 2000 samples are dropped and the loop moves to the next segment.
            size_t skip = static_cast<size_t>(std::min(position, placement.targetEnd) - cursor_);
            PlanarBuffer discard = makePlanarBuffer(format_, skip);
            fillFromSegment(discard, 0, skip);
            cursor_ += static_cast<int64_t>(skip);
        }
        int64_t from = std::max(position, cursor_);
        int64_t to = std::min(end, placement.targetEnd);
        if (to > from) {
            fillFromSegment(block, static_cast<size_t>(from - position),
                            static_cast<size_t>(to - from));
            // Moves by the range asked for, not by what the reader gave, so a source that runs out
            // early leaves silence and later sound keeps its place.
            cursor_ = to;
        }
        if (cursor_ >= placement.targetEnd) {
            ++current_;
            opened_ = false;
            reader_.reset();
            stretcher_.reset();
            // One block can span several segments, so the next is tried at once.
            continue;
        }
        return;
    }
}

}  // namespace media
