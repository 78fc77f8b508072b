#pragma once
// Decodes the pictures of one key-frame interval of a track into a SegmentFrames, one slot per
// sample of the interval; a picture the decoder does not give (damaged, or leading a stream that
// starts between key frames) shows its nearest earlier neighbour, or the first one when none is
// earlier. One thread.
#include <atomic>
#include <cstdint>
#include <vector>

#include "media/SampleReader.h"
#include "media/Transform.h"
#include "operations/reverse/SegmentFrames.h"

namespace velora {

// Samples [first, end), in presentation order, that are decoded together: a key frame and what
// shows after it up to the next key frame.
struct KeyFrameInterval {
    size_t first = 0;
    size_t end = 0;
};

// The intervals of a track's sample table, first to last.
std::vector<KeyFrameInterval> keyFrameIntervals(const std::vector<media::SampleInfo>& samples);

// Samples [first, end) of `samples` (the reader's table, in presentation order) into `frames`.
// False with the reason in `error` (a `cancelled` error once `cancelled` is set). `repeated`
// counts the pictures shown by a neighbour. With a box (a preview's), each picture is kept
// scaled down to fit it (see PlanarFrameConverter).
bool readIntervalPictures(media::SampleReader& reader,
                          const std::vector<media::SampleInfo>& samples, size_t first, size_t end,
                          SegmentFrames& frames, const std::atomic<bool>* cancelled,
                          int64_t& repeated, media::MediaError* error, media::Size box = {});

}  // namespace velora
