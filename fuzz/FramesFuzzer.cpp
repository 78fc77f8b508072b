// Reads pictures and sound of the input as the app does once a file is picked: still pictures at
// a few times, the first picture track's sample table and frames, the first sound track's
// samples, and both as an export reads them from a composition. Each read is bounded so that one
// input stays quick.
#include <algorithm>
#include <atomic>
#include <utility>

#include "fuzz/FuzzInput.h"
#include "media/Asset.h"
#include "media/AudioFile.h"
#include "media/Composition.h"
#include "media/ImageGenerator.h"
#include "media/SampleReader.h"
#include "media/export/AudioSegmentReader.h"
#include "media/export/VideoFrameSource.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// These bounds cap the work per input: sound, for instance, stops after 8 blocks of 1024, or 8192
// frames.
constexpr int kMaxStillSide = 64;
constexpr int kMaxFramesRead = 8;
constexpr size_t kSoundBlockFrames = 1024;
constexpr int kMaxSoundBlocks = 8;

// Asks for the start, the middle and the very end, so 0, 5 and 10 seconds of a 10 second asset. A
// time without a picture is accepted as long as the error explains it.
void readStills(const std::shared_ptr<const media::Asset>& asset) {
    using velora::fuzz::check;
    media::ImageGenerator generator(asset);
    generator.maximumWidth = kMaxStillSide;
    generator.maximumHeight = kMaxStillSide;
    const media::Time times[] = {media::kCMTimeZero, multiplyByRatio(asset->duration(), 1, 2),
                                 asset->duration()};
    for (media::Time time : times) {
        media::MediaError error;
        std::optional<media::StillImage> image = generator.copyImageAtTime(time, &error);
        if (!image) {
            check(!error.localizedDescription.empty(), "a missing picture says why");
            continue;
        }
        check(image->width > 0 && image->height > 0, "a picture has a size");
        check(image->width <= kMaxStillSide && image->height <= kMaxStillSide,
              "a picture fits the box asked for");
        // The stride is the length of a row in the buffer, so it is used here rather than the
        // width. Both factors are widened before multiplying, which keeps the product from
        // overflowing an int.
        check(image->pixels.size() ==
                  static_cast<size_t>(image->stride()) * static_cast<size_t>(image->height),
              "a picture's pixels fill it");
    }
}

void readSamples(const std::string& path, const media::AssetTrack& track) {
    std::unique_ptr<media::SampleReader> reader =
        media::SampleReader::open(path, track.streamIndex);
    // Opening may fail on a damaged stream even though the asset opened, and that breaks no
    // promise.
    if (!reader) {
        return;
    }
    int frames = 0;
    reader->readFrames(track.timeRange.start, std::nullopt, [&](media::DecodedFrame decoded) {
        velora::fuzz::check(decoded.frame != nullptr, "a decoded frame is there");
        // True for the first seven frames and false at the eighth, which bounds the read.
        return ++frames < kMaxFramesRead;
    });
}

void readSound(const std::string& path) {
    std::unique_ptr<media::AudioFileReader> reader = media::AudioFileReader::open(path);
    if (!reader) {
        return;
    }
    const media::AudioFormat& format = reader->processingFormat();
    velora::fuzz::check(format.sampleRate > 0 && format.channels > 0, "sound has a format");
    // One block serves all the reads. A read may return fewer frames than asked for, and zero ends
    // the loop.
    media::PlanarBuffer block = media::makePlanarBuffer(format, kSoundBlockFrames);
    for (int i = 0; i < kMaxSoundBlocks; ++i) {
        size_t read = reader->read(block, kSoundBlockFrames);
        velora::fuzz::check(read <= kSoundBlockFrames, "a read fits the block");
        if (read == 0) {
            break;
        }
    }
}

// The first picture and sound tracks as an export decodes them, a few frames and blocks each.
void readAsExport(const std::shared_ptr<const media::Asset>& asset) {
    std::shared_ptr<media::Composition> composition = media::Composition::fromAsset(asset);
    // as_const picks the const overload, which yields pointers to const tracks. They point into
    // the composition, so it has to stay alive while they are used.
    std::vector<const media::CompositionTrack*> pictures =
        std::as_const(*composition).tracksWithMediaType(media::MediaType::video);
    if (!pictures.empty()) {
        // Declared before the source so that it is destroyed after it.
        std::atomic<bool> cancelled{false};
        media::VideoFrameSource source(*pictures.front(), cancelled);
        source.start();
        // The body is empty because next() in the condition does the reading. The count is tested
        // first, so next() is not called a ninth time.
        for (int i = 0; i < kMaxFramesRead && source.next(); ++i) {
        }
        // Set while the source still exists, so its destructor at the end of this block runs with
        // the flag already raised.
        cancelled = true;
    }
    std::vector<const media::CompositionTrack*> sounds =
        std::as_const(*composition).tracksWithMediaType(media::MediaType::audio);
    if (sounds.empty()) {
        return;
    }
    const std::vector<media::CompositionSegment>& segments = sounds.front()->segments();
    // Empty edits are gaps in the track with no media to decode, so the first segment with content
    // is read. A track made of gaps alone ends the run here.
    auto segment = std::find_if(segments.begin(), segments.end(),
                                [](const auto& s) { return !s.isEmptyEdit(); });
    if (segment == segments.end()) {
        return;
    }
    // The format is fixed, whatever the track's own rate and channels are, so other sound has to
    // be converted on the way.
    const media::AudioFormat format{44100, 2};
    media::AudioSegmentReader reader(*segment, format);
    for (int i = 0; i < kMaxSoundBlocks && !reader.finished(); ++i) {
        // Each pass starts with an empty block that the reader has to fill itself. Its size
        // afterwards must therefore equal the count returned: a read of 700 frames leaves 700
        // samples in the first channel.
        media::PlanarBuffer block = media::makePlanarBuffer(format, 0);
        size_t read = reader.read(block, kSoundBlockFrames);
        velora::fuzz::check(read <= kSoundBlockFrames && block.front().size() == read,
                            "a read gives what it says");
    }
}

}  // namespace

// Runs once, before any input, to keep FFmpeg's complaints about damaged data out of the fuzzer's
// output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = velora::fuzz::writeInputFile(data, size);
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path);
    if (!asset) {
        return 0;
    }
    std::vector<media::AssetTrack> pictures = asset->tracksWithMediaType(media::MediaType::video);
    // Stills and samples need a picture track, and front() needs a list that is not empty.
    if (!pictures.empty()) {
        readStills(asset);
        readSamples(path, pictures.front());
    }
    if (!asset->tracksWithMediaType(media::MediaType::audio).empty()) {
        readSound(path);
    }
    // Runs for every asset that opened, since it looks for picture and sound tracks itself and
    // skips what is absent.
    readAsExport(asset);
    return 0;
}
