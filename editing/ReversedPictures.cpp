#include "editing/ReversedPictures.h"

#include <algorithm>

#include "media/SampleReader.h"
#include "operations/WorkingFiles.h"
#include "operations/reverse/IntervalPictures.h"

namespace velora::editing {

bool ReversedPictures::play(const media::CompositionSegment& segment, const Emit& emit,
                            const std::atomic<bool>& cancelled, media::MediaError* error) const {
    using media::Time;
    std::unique_ptr<media::SampleReader> reader =
        media::SampleReader::open(segment.asset->path(), segment.sourceTrack.streamIndex, error);
    if (!reader) {
        return false;
    }
    const std::vector<media::SampleInfo>& samples = reader->samples();
    const Time from = segment.source.start;
    const Time to = segment.source.end();
    // The pictures showing during [from, to): the one shown at `from`, then each starting before
    // `to`.
    auto startsAfter = [&](Time time) {
        return std::upper_bound(
            samples.begin(), samples.end(), time,
            [](Time t, const media::SampleInfo& sample) { return t < sample.presentationTime; });
    };
    const auto firstAfter = startsAfter(from);
    const size_t first =
        firstAfter == samples.begin() ? 0 : static_cast<size_t>(firstAfter - samples.begin()) - 1;
    size_t end = first;
    while (end < samples.size() && samples[end].presentationTime < to) {
        ++end;
    }
    if (end == first) {
        return true;
    }
    const int64_t pictureBytes = static_cast<int64_t>(segment.sourceTrack.naturalSize.width *
                                                      segment.sourceTrack.naturalSize.height * 1.5);
    const size_t capacity = std::max<size_t>(
        1, memoryBudgetBytes_ / static_cast<size_t>(std::max<int64_t>(pictureBytes, 1)));
    std::unique_ptr<SpillFile> spill;
    auto spillFile = [&spill](media::MediaError* spillError) {
        if (!spill) {
            spill = SpillFile::create(privateTemporaryDirectory(), spillError);
        }
        return spill.get();
    };
    HeldFrames held;
    int64_t repeated = 0;
    const std::vector<KeyFrameInterval> intervals = keyFrameIntervals(samples);
    for (auto interval = intervals.rbegin(); interval != intervals.rend(); ++interval) {
        if (interval->first >= end || interval->end <= first) {
            continue;
        }
        SegmentFrames frames(interval->end - interval->first, capacity, spillFile, held);
        if (!readIntervalPictures(*reader, samples, interval->first, interval->end, frames,
                                  &cancelled, repeated, error)) {
            return false;
        }
        for (size_t j = std::min(interval->end, end); j-- > std::max(interval->first, first);) {
            media::FramePtr picture = frames.take(j - interval->first, error);
            if (!picture || cancelled) {
                return false;
            }
            const Time showsUntil =
                j + 1 < samples.size() ? media::min(samples[j + 1].presentationTime, to) : to;
            if (!emit(std::move(picture), segment.targetTimeFor(showsUntil))) {
                return false;
            }
        }
        if (frames.spilledPictures() > 0 && !spill->clear(error)) {
            return false;
        }
    }
    return true;
}

}  // namespace velora::editing
