/*
 * Splits a sample table at its key frames and fills one slot per sample of such an interval.
 * Decoded pictures are matched to samples by presentation time, moving forward through both; slots
 * left empty are filled afterwards from a neighbour. Slot i stands for sample first + i, so the
 * frames object must be sized end - first.
 */
#include "operations/reverse/IntervalPictures.h"

#include "media/export/PlanarFrame.h"

namespace velora {

// Key frames at 0, 3 and 5 of 7 samples give [0, 3), [3, 5) and [5, 7). Sample 0 opens the first
// interval whether or not it is a key frame.
std::vector<KeyFrameInterval> keyFrameIntervals(const std::vector<media::SampleInfo>& samples) {
    std::vector<KeyFrameInterval> intervals;
    size_t first = 0;
    for (size_t k = 1; k < samples.size(); ++k) {
        if (samples[k].isKeyFrame) {
            intervals.push_back({first, k});
            first = k;
        }
    }
    intervals.push_back({first, samples.size()});
    return intervals;
}

bool readIntervalPictures(media::SampleReader& reader,
                          const std::vector<media::SampleInfo>& samples, size_t first, size_t end,
                          SegmentFrames& frames, const std::atomic<bool>* cancelled,
                          int64_t& repeated, media::MediaError* error, media::Size box) {
    using namespace media;
    PlanarFrameConverter shrinker;
    size_t next = first;  // the next sample to find a picture for
    bool stopped = false;
    bool stored = true;
    // Stays empty for the last interval, which has no following sample to bound the read.
    std::optional<Time> to;
    if (end < samples.size()) {
        to = samples[end].presentationTime;
    }
    bool read = reader.readFrames(
        samples[first].presentationTime, to,
        [&](DecodedFrame decoded) {
            if (cancelled && cancelled->load()) {
                stopped = true;
                return false;
            }
            while (next < end && samples[next].presentationTime < decoded.time) {
                ++next;  // not delivered: filled below
            }
            // Times must match exactly; a picture whose time belongs to no sample is dropped and
            // reading goes on.
            if (next < end && samples[next].presentationTime == decoded.time) {
                FramePtr kept = box.width > 0 ? shrinker.planar(std::move(decoded.frame), box)
                                              : std::move(decoded.frame);
                stored = kept && frames.put(next - first, kept.get(), error);
                if (!kept) {
                    *error = {MediaErrorCode::decodeFailed, "A picture could not be converted."};
                }
                ++next;
            }
            return stored;
        },
        error);
    // Tested before the read's own result, so a cancelled run reports cancellation whatever the
    // reader returned.
    if (stopped) {
        *error = {MediaErrorCode::cancelled, "The reversal was cancelled."};
        return false;
    }
    if (!read || !stored) {
        return false;
    }
    // Start from the first picture present, so that gaps before it have something to show.
    std::optional<size_t> shown;
    for (size_t i = 0; i < frames.count(); ++i) {
        if (frames.has(i)) {
            shown = i;
            break;
        }
    }
    if (!shown) {
        *error = {MediaErrorCode::decodeFailed, "The clip's pictures could not be decoded."};
        return false;
    }
    // With only slot 2 of 4 filled, slots 0, 1 and 3 all repeat it and `repeated` grows by 3; it
    // is added to, not reset, so it can total several intervals.
    for (size_t i = 0; i < frames.count(); ++i) {
        if (frames.has(i)) {
            shown = i;
        } else if (frames.repeat(i, *shown, error)) {
            ++repeated;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace velora
