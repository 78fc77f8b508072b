#pragma once
// Re-encodes the pictures of stretches of a source track so that they splice into the copied
// packets around them: same size, profile and level, parameter sets of their own, samples in the
// source's NAL length form. The packets are held in memory (a stretch is at most about a group
// of pictures). Several stretches go through one encoder, each from an IDR picture, so that the
// encoder neither drains nor starts again between them. One thread; the pictures are decoded on
// threads of their own (StretchDecoder).
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "media/export/VideoEncoder.h"
#include "media/smartcut/SourceScan.h"

namespace media::smartcut {

struct EncodedStretch {
    std::vector<PacketPtr> packets;      // decode order; pts and duration in source stream ticks
    std::vector<uint8_t> parameterSets;  // the encoder's SPS and PPS, start-code separated
};

struct StretchSource {
    std::string path;
    int streamIndex = 0;
    const SourceScan* scan = nullptr;
    int lengthSize = 4;
    // The packets' codec, when known: then the pictures before a stretch that nothing refers to
    // are not decoded.
    std::optional<PictureCodec> codec;
};

// The pictures shown in [from, to), in source stream ticks.
struct StretchTicks {
    int64_t from = 0;
    int64_t to = 0;
};

// Source stream ticks for a time of that stream.
int64_t streamTicks(Time time, AVRational timeBase);

// Decodes the pictures shown in [from, to) (stream ticks) and encodes them with `settings`, the
// last one shown until `to`. Gives nothing and fills `error` on failure or when `cancelled`.
std::optional<EncodedStretch> encodeStretch(const StretchSource& source, int64_t from, int64_t to,
                                            const VideoEncoderSettings& settings,
                                            const std::atomic<bool>& cancelled, MediaError* error);

// The same for each of `stretches` (not overlapping), in that order, with one encoder: each
// stretch's packets start with an IDR picture and follow all of the stretch before's in decode
// order; all share the same parameter sets. The stretches after the first decode their lead-in
// (the pictures from the key frame before them) while the encoder takes the one before: a
// stretch that starts on a key frame is best first.
std::optional<std::vector<EncodedStretch>> encodeStretches(
    const StretchSource& source, const std::vector<StretchTicks>& stretches,
    const VideoEncoderSettings& settings, const std::atomic<bool>& cancelled, MediaError* error);

}  // namespace media::smartcut
