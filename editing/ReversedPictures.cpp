#include "editing/ReversedPictures.h"

#include <algorithm>
#include <future>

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
    // Pictures that stop short of the end the index promises: the file is damaged, as the reverse
    // tool says, rather than a result that starts on a frozen picture.
    const Time readTo =
        samples.empty() ? segment.sourceTrack.timeRange.start : samples.back().presentationTime;
    if (!media::readsToDeclaredEnd(segment.sourceTrack, readTo)) {
        *error = media::damagedFileError(segment.asset->path(), readTo.seconds());
        return false;
    }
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
    double width = segment.sourceTrack.naturalSize.width;
    double height = segment.sourceTrack.naturalSize.height;
    if (pictureBox_.width > 0 && pictureBox_.height > 0 && width > 0 && height > 0) {
        const double scale =
            std::min({1.0, pictureBox_.width / width, pictureBox_.height / height});
        width *= scale;
        height *= scale;
    }
    const auto pictureBytes = static_cast<int64_t>(width * height * 1.5);
    // Two intervals are held at once (one handed on while the one before it is decoded), each
    // within half the budget.
    const size_t capacity = std::max<size_t>(
        1, memoryBudgetBytes_ / 2 / static_cast<size_t>(std::max<int64_t>(pictureBytes, 1)));
    std::vector<KeyFrameInterval> intervals;
    for (const KeyFrameInterval& interval : keyFrameIntervals(samples)) {
        if (interval.first < end && interval.end > first) {
            intervals.insert(intervals.begin(), interval);  // last first
        }
    }
    // Each of the two buffers has its own spill file and count of what it holds.
    struct Buffer {
        std::unique_ptr<SpillFile> spill;
        HeldFrames held;
        std::unique_ptr<SegmentFrames> frames;
        int64_t repeated = 0;
        media::MediaError error;
    };
    Buffer buffers[2];
    auto decode = [&](size_t index) {
        Buffer& buffer = buffers[index % 2];
        const KeyFrameInterval& interval = intervals[index];
        // Nothing after the segment's last picture is read.
        const size_t decodeEnd = std::min(interval.end, end);
        buffer.frames = std::make_unique<SegmentFrames>(
            decodeEnd - interval.first, capacity,
            [&buffer](media::MediaError* spillError) {
                if (!buffer.spill) {
                    buffer.spill = SpillFile::create(privateTemporaryDirectory(), spillError);
                }
                return buffer.spill.get();
            },
            buffer.held);
        return readIntervalPictures(*reader, samples, interval.first, decodeEnd, *buffer.frames,
                                    &cancelled, buffer.repeated, &buffer.error, pictureBox_);
    };
    std::future<bool> next = std::async(std::launch::async, decode, size_t{0});
    for (size_t index = 0; index < intervals.size(); ++index) {
        Buffer& buffer = buffers[index % 2];
        if (!next.get()) {
            *error = buffer.error;
            return false;
        }
        if (index + 1 < intervals.size()) {
            next = std::async(std::launch::async, decode, index + 1);
        }
        // The decode under way must end before this returns: it reads through `reader`.
        auto stop = [&next](bool played) {
            if (next.valid()) {
                next.wait();
            }
            return played;
        };
        const KeyFrameInterval& interval = intervals[index];
        for (size_t j = std::min(interval.end, end); j-- > std::max(interval.first, first);) {
            media::FramePtr picture = buffer.frames->take(j - interval.first, error);
            if (!picture || cancelled) {
                return stop(false);
            }
            const Time showsUntil =
                j + 1 < samples.size() ? media::min(samples[j + 1].presentationTime, to) : to;
            if (!emit(std::move(picture), segment.targetTimeFor(showsUntil))) {
                return stop(false);
            }
        }
        if (buffer.frames->spilledPictures() > 0 && !buffer.spill->clear(error)) {
            return stop(false);
        }
        buffer.frames.reset();
    }
    return true;
}

}  // namespace velora::editing
