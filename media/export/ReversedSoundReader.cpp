/*
 * Gives a segment's sound back to front by reading blocks forwards, from the range's end towards
 * its start, and reversing each. read hands out block_ and calls readBlock when it is used up;
 * blockStart_ tells where the next block ends. The blocks add up to exactly totalFrames_, so
 * finished turns true as the block starting at 0 runs out, and no empty block is asked for.
 */
#include "media/export/ReversedSoundReader.h"

#include <algorithm>
#include <cmath>

#include "media/export/AudioSegmentReader.h"

namespace media {

ReversedSoundReader::ReversedSoundReader(const CompositionSegment& segment,
                                         const AudioFormat& format)
    : segment_(segment), format_(format), block_(makePlanarBuffer(format, 0)) {
    totalFrames_ = std::llround(segment.source.duration.seconds() * format.sampleRate);
    blockStart_ = totalFrames_;
}

void ReversedSoundReader::readBlock() {
    const int64_t end = blockStart_;
    // With 100000 frames the blocks are [34464, 100000) and then [0, 34464).
    const int64_t start = std::max<int64_t>(0, end - kBlockFrames);
    blockStart_ = start;
    const auto rate = static_cast<int32_t>(format_.sampleRate);
    CompositionSegment part = segment_;
    part.reversed = false;
    part.warp = {};
    part.source = makeRangeFromStartToEnd(segment_.source.start + Time{start, rate},
                                          segment_.source.start + Time{end, rate});
    AudioSegmentReader reader(part, format_);
    for (auto& channel : block_) {
        channel.clear();
    }
    const auto wanted = static_cast<size_t>(end - start);
    while (block_[0].size() < wanted && !reader.finished()) {
        if (reader.read(block_, wanted - block_[0].size()) == 0) {
            break;
        }
    }
    if (reader.error() && !error_) {
        error_ = reader.error();
    }
    // Padding comes before the reversal: samples missing from the block's end in the source play
    // first, as silence, and the others keep their places.
    for (auto& channel : block_) {
        channel.resize(wanted, 0.0f);
        std::reverse(channel.begin(), channel.end());
    }
    blockPosition_ = 0;
}

size_t ReversedSoundReader::read(PlanarBuffer& output, size_t frames) {
    size_t given = 0;
    while (given < frames && !finished()) {
        if (blockPosition_ >= block_[0].size()) {
            readBlock();
        }
        const size_t take = std::min(frames - given, block_[0].size() - blockPosition_);
        for (size_t c = 0; c < output.size(); ++c) {
            const auto from = block_[c].begin() + static_cast<std::ptrdiff_t>(blockPosition_);
            output[c].insert(output[c].end(), from, from + static_cast<std::ptrdiff_t>(take));
        }
        blockPosition_ += take;
        given += take;
        delivered_ += static_cast<int64_t>(take);
    }
    return given;
}

}  // namespace media
