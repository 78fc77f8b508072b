/*
 * Writes a clip's pictures in reverse order on the source's own time line, then opens the result.
 * AVUtilities::reverse drives one PictureReverser, whose run() opens a reader and a writer and
 * cuts the sample list into key-frame intervals. The intervals are taken from last to first:
 * readSegment decodes one into a SegmentFrames, and writeSegment empties that backwards into the
 * writer. A single spill file, made on first need, serves the intervals whose pictures exceed the
 * memory capacity.
 */
#include "operations/AVUtilities.h"

#include <cmath>

#include "media/SampleReader.h"
#include "media/SampleWriter.h"
#include "operations/WorkingFiles.h"
#include "operations/reverse/IntervalPictures.h"

namespace velora {
namespace {
using namespace media;

using Segment = KeyFrameInterval;

// How long source frame k shows: up to the next frame, the last one for its own duration.
Time frameDuration(const std::vector<SampleInfo>& samples, size_t k) {
    if (k + 1 < samples.size()) {
        return samples[k + 1].presentationTime - samples[k].presentationTime;
    }
    if (samples[k].duration.value > 0) {
        return samples[k].duration;
    }
    // The last frame carries no duration of its own, so it repeats the spacing before it: frames
    // at 0, 40 and 80 ms give the last one 40 ms. A lone frame has no spacing either and gets 1/30
    // s.
    if (k > 0) {
        return samples[k].presentationTime - samples[k - 1].presentationTime;
    }
    return Time{1, 30};
}

class PictureReverser {
  public:
    PictureReverser(const ReverseSettings& settings, const ReverseControl& control)
        : settings_(settings), control_(control) {}

    std::optional<MediaError> run(const Asset& source, const std::string& outputURL);
    ReverseStatistics statistics() const {
        ReverseStatistics statistics = statistics_;
        statistics.peakFramesHeld = held_.peakFrames;
        statistics.peakBytesHeld = held_.peakBytes;
        return statistics;
    }

  private:
    std::optional<MediaError> fail(MediaError error) {
        settings_.log(error.localizedDescription);
        return error;
    }
    size_t memoryCapacity();
    bool readSegment(const Segment& segment, SegmentFrames& frames, MediaError* error);
    bool writeSegment(const Segment& segment, SegmentFrames& frames, MediaError* error);
    SpillFile* spillFile(MediaError* error);

    const ReverseSettings& settings_;
    const ReverseControl& control_;
    ReverseStatistics statistics_;
    HeldFrames held_;
    std::unique_ptr<SampleReader> reader_;
    std::unique_ptr<SampleWriter> writer_;
    std::unique_ptr<SpillFile> spill_;
    std::vector<SampleInfo> samples_;
};

std::optional<MediaError> PictureReverser::run(const Asset& source, const std::string& outputURL) {
    std::vector<AssetTrack> pictures = source.tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        settings_.log(kNoPictureTrackLogLine);
        return MediaError{MediaErrorCode::noSuchTrack, "This clip has no picture to reverse."};
    }
    const AssetTrack& track = pictures.back();
    MediaError error;
    reader_ = SampleReader::open(source.path(), track.streamIndex, &error);
    if (!reader_) {
        // The fixed line is the log entry here, so the error is returned directly; fail() would
        // add a second line with its description.
        settings_.log(kReaderFailureLogLine);
        return error;
    }
    samples_ = reader_->samples();
    if (samples_.empty()) {
        return fail({MediaErrorCode::decodeFailed, "This clip has no picture to reverse."});
    }
    // This check comes before the writer is created, so a track whose samples stop short of its
    // declared end gives an error and no output.
    if (!readsToDeclaredEnd(track, samples_.back().presentationTime)) {
        return fail(damagedFileError(source.path(), samples_.back().presentationTime.seconds()));
    }
    SampleWriterSettings output;
    output.fileType = FileType::quickTimeMovie;
    output.width = static_cast<int>(track.naturalSize.width);
    output.height = static_cast<int>(track.naturalSize.height);
    output.preferredTransform = track.preferredTransform;
    output.averageBitRate = std::llround(track.estimatedDataRate);
    output.frameRate = track.nominalFrameRate;
    output.colourSource = reader_->codecParameters();
    writer_ = SampleWriter::create(outputURL, output, &error);
    if (!writer_) {
        return fail(error);
    }
    size_t capacity = memoryCapacity();
    std::vector<Segment> segments = keyFrameIntervals(samples_);
    // Output times have to rise from one append to the next, so the interval that ends the clip
    // goes first.
    for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
        SegmentFrames frames(
            segment->end - segment->first, capacity, [this](MediaError* e) { return spillFile(e); },
            held_);
        if (!readSegment(*segment, frames, &error) || !writeSegment(*segment, frames, &error)) {
            return fail(error);
        }
        statistics_.spilledFrames += frames.spilledPictures();
        // spill_ is set only once a SegmentFrames has asked for it, so the count is tested before
        // the pointer is used.
        if (frames.spilledPictures() > 0 && !spill_->clear(&error)) {
            return fail(error);
        }
        ++statistics_.segments;
    }
    if (!writer_->finish(&error)) {
        return fail(error);
    }
    return std::nullopt;
}

// How many decoded pictures fit the budget, from the size of the first one the decoder gives.
size_t PictureReverser::memoryCapacity() {
    int64_t bytes = 0;
    reader_->readFrames(samples_.front().presentationTime, std::nullopt,
                        [&bytes](DecodedFrame frame) {
                            bytes = pictureBytes(frame.frame.get());
                            return false;
                        });
    // With no picture to measure, the capacity is one, which also avoids a division by zero. The
    // floor below covers pictures larger than the budget: 100 MB holds 12 pictures of 8 MB, but
    // for one of 150 MB the quotient 0 is raised to 1.
    if (bytes <= 0) {
        return 1;
    }
    return std::max<size_t>(1, settings_.frameMemoryBudgetBytes / static_cast<size_t>(bytes));
}

SpillFile* PictureReverser::spillFile(MediaError* error) {
    if (!spill_) {
        std::string directory = settings_.spillDirectory.empty() ? privateTemporaryDirectory()
                                                                 : settings_.spillDirectory;
        spill_ = SpillFile::create(directory, error);
    }
    return spill_.get();
}

bool PictureReverser::readSegment(const Segment& segment, SegmentFrames& frames,
                                  MediaError* error) {
    return readIntervalPictures(*reader_, samples_, segment.first, segment.end, frames,
                                control_.cancelled, statistics_.repeatedFrames, error);
}

bool PictureReverser::writeSegment(const Segment& segment, SegmentFrames& frames,
                                   MediaError* error) {
    size_t n = samples_.size();
    // Comparing before the decrement keeps the unsigned j from wrapping inside the body when the
    // interval starts at 0. Of 10 samples, interval [6, 10) gives j = 9 to 6 and output places k =
    // 0 to 3; the next, [0, 6), goes on with k = 4 to 9, so the places run on without a gap.
    for (size_t j = segment.end; j-- > segment.first;) {
        if (control_.isCancelled()) {
            *error = {MediaErrorCode::cancelled, "The reversal was cancelled."};
            return false;
        }
        FramePtr picture = frames.take(j - segment.first, error);
        size_t k = n - 1 - j;
        if (!picture || !writer_->append(picture.get(), samples_[k].presentationTime,
                                         frameDuration(samples_, k), error)) {
            return false;
        }
        ++statistics_.frames;
        // The share counts pictures handed to the writer over all intervals, 0.3 after the third
        // of 10; the file is not finished yet when it reaches 1.
        control_.report(static_cast<double>(statistics_.frames) / static_cast<double>(n));
    }
    return true;
}

}  // namespace

void AVUtilities::reverse(const std::shared_ptr<const Asset>& source, const std::string& outputURL,
                          const std::function<void(const ReversedPicture&)>& completion,
                          const ReverseSettings& settings, const ReverseControl& control) {
    ReversedPicture result;
    if (!source) {
        settings.log(kReaderFailureLogLine);
        result.error = MediaError{MediaErrorCode::unreadableFile, "The clip could not be read."};
        completion(result);
        return;
    }
    {
        // The inner scope destroys the reader, the writer and the spill file before the output is
        // opened below.
        PictureReverser reverser(settings, control);
        result.error = reverser.run(*source, outputURL);
        result.statistics = reverser.statistics();
    }
    if (!result.error) {
        MediaError openError;
        result.asset = Asset::open(outputURL, &openError);
        if (!result.asset) {
            result.error = openError;
        }
    }
    completion(result);
}

}  // namespace velora
