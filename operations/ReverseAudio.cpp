/*
 * Reverses sound in two passes through a spill file, because decoding runs forwards while the
 * output has to start with the last sample. The first pass stores the decoded blocks in order and
 * counts them; the second fetches them from last to first, reverses each in memory and hands it to
 * the encoder. One buffer serves both passes, and each pass fills half of the progress.
 */
#include "operations/ReverseAudio.h"

#include <algorithm>

#include "media/AudioFile.h"
#include "operations/WorkingFiles.h"
#include "operations/reverse/SpillFile.h"

namespace velora {
namespace {
using namespace media;

// Samples per channel read, set aside and reversed at a time.
constexpr size_t kBlockFrames = size_t{1} << 16;

// Where channel `channel` of block `block` (of `frames` samples) lies in the spill file: the
// blocks one after another, each channel's samples together within its block.
uint64_t blockOffset(size_t block, size_t channel, size_t frames, size_t channels) {
    // Only the last block may be short, so earlier ones count as full. Stereo, block 1 holding
    // 1000 samples, channel 1: (65536 * 2 + 1000) * 4 = byte 528288. Both passes must give the
    // same `frames` for a block, or its channels are looked up in the wrong place.
    return (static_cast<uint64_t>(block) * kBlockFrames * channels + channel * frames) *
           sizeof(float);
}

}  // namespace

std::optional<std::string> reverseAudio(const std::string& sourceURL, MediaError* error,
                                        const ReverseSettings& settings,
                                        const ReverseControl& control,
                                        ReverseStatistics* statistics) {
    MediaError failure;
    auto fail = [&]() -> std::optional<std::string> {
        settings.log(failure.localizedDescription);
        if (error) {
            *error = failure;
        }
        return std::nullopt;
    };
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(sourceURL, &failure);
    if (!reader) {
        return fail();
    }
    AudioFormat format = reader->processingFormat();
    std::string output = workingfiles::reversedSound();
    std::string deleteError;
    if (!deleteFile(output, &deleteError)) {
        settings.log(deleteError);  // the new file replaces it when complete all the same
    }
    std::unique_ptr<AudioFileWriter> writer = AudioFileWriter::create(output, format, &failure);
    if (!writer) {
        return fail();
    }
    std::string directory =
        settings.spillDirectory.empty() ? privateTemporaryDirectory() : settings.spillDirectory;
    std::unique_ptr<SpillFile> spill = SpillFile::create(directory, &failure);
    if (!spill) {
        return fail();
    }
    auto channels = static_cast<size_t>(format.channels);
    PlanarBuffer block = makePlanarBuffer(format, kBlockFrames);

    // Forwards: decode block by block into the spill file.
    uint64_t total = 0;
    size_t blocks = 0;
    while (size_t frames = reader->read(block, kBlockFrames)) {
        for (size_t c = 0; c < channels; ++c) {
            if (!spill->write(block[c].data(), frames * sizeof(float),
                              blockOffset(blocks, c, frames, channels), &failure)) {
                return fail();
            }
        }
        total += frames;
        ++blocks;
        if (control.isCancelled()) {
            failure = {MediaErrorCode::cancelled, "The reversal was cancelled."};
            return fail();
        }
    }
    // A read of 0 samples ends the loop both at the end of the sound and on a decoding error; only
    // the error tells them apart.
    if (reader->error()) {
        failure = *reader->error();
        return fail();
    }
    control.report(0.5);

    // Backwards: the last block first, each reversed in place.
    for (size_t b = blocks; b-- > 0;) {
        // The last block holds what the full ones leave: 150000 samples make 3 blocks, the last of
        // 150000 - 131072 = 18928.
        size_t frames =
            b + 1 == blocks ? static_cast<size_t>(total - b * kBlockFrames) : kBlockFrames;
        for (size_t c = 0; c < channels; ++c) {
            if (!spill->read(block[c].data(), frames * sizeof(float),
                             blockOffset(b, c, frames, channels), &failure)) {
                return fail();
            }
            // Only the filled part is turned round; in a short block the rest of the buffer holds
            // samples of another block.
            std::reverse(block[c].begin(), block[c].begin() + static_cast<ptrdiff_t>(frames));
        }
        if (!writer->write(block, frames, &failure)) {
            return fail();
        }
        if (control.isCancelled()) {
            failure = {MediaErrorCode::cancelled, "The reversal was cancelled."};
            return fail();
        }
        // With 4 blocks the first one written gives 0.625 and the last 1.0.
        control.report(0.5 + 0.5 * static_cast<double>(blocks - b) / static_cast<double>(blocks));
    }
    if (!writer->finish(&failure)) {
        return fail();
    }
    if (statistics) {
        statistics->soundFrames = static_cast<int64_t>(total);
    }
    return output;
}

}  // namespace velora
