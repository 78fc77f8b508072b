/*
 * Joins short generated tones end to end into one exported sound file, and gives tests two ways to
 * look at results: the strength of one frequency in decoded samples, and a walk over a container's
 * box headers. The functions share no state. makeMusic blocks until the export has ended and
 * throws on failure, so the file is complete when it returns. topLevelBoxes reports no error and
 * gives an empty list for a file it cannot open.
 */
#include "MusicTestSupport.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "media/Composition.h"
#include "media/ExportSession.h"
#include "support/ClipMaker.h"

namespace velora::musictest {

void makeMusic(const std::string& path, const std::vector<Tone>& tones) {
    auto composition = std::make_shared<media::Composition>();
    media::CompositionTrack* track =
        composition->addMutableTrack(media::MediaType::audio, media::kCMPersistentTrackID_Invalid);
    media::Time cursor = media::kCMTimeZero;
    for (size_t i = 0; i < tones.size(); ++i) {
        fixtures::ClipSpec spec;
        spec.withVideo = false;
        spec.channels = 1;
        spec.audioFrequencyHz = tones[i].frequencyHz;
        spec.durationSeconds = tones[i].seconds;
        const std::string piece = path + ".part" + std::to_string(i) + ".m4a";
        fixtures::makeClip(piece, spec);
        auto asset = media::Asset::open(piece);
        const media::AssetTrack sound = asset->tracksWithMediaType(media::MediaType::audio).at(0);
        if (!track->insertTimeRange({media::kCMTimeZero, asset->duration()}, asset, sound,
                                    cursor)) {
            throw std::runtime_error("cannot compose " + piece);
        }
        // Moving on by the length the opened piece reports, not by the requested seconds, puts the
        // next piece exactly where this inserted range ends.
        cursor = cursor + asset->duration();
    }
    auto session = media::ExportSession::create(composition, media::ExportPreset::highestQuality);
    session->outputURL = path;
    session->outputFileType = media::FileType::appleM4A;
    session->exportAsynchronously([] {});
    // The completion handler is empty because this wait takes its place; the status is read only
    // after it.
    session->waitUntilFinished();
    if (session->status() != media::ExportStatus::completed) {
        throw std::runtime_error("cannot export " + path);
    }
}

double toneLevel(const std::vector<float>& samples, size_t begin, size_t end, int sampleRate,
                 double frequencyHz) {
    std::complex<double> sum = 0;
    double windowSum = 0;
    const double count = static_cast<double>(end - begin);
    const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    for (size_t i = begin; i < end; ++i) {
        const double k = static_cast<double>(i - begin);
        // The window falls to zero at both ends, so other tones cut off at the range's edges leak
        // less into the measured one.
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / (count - 1));
        sum += static_cast<double>(samples[i]) * window *
               std::polar(1.0, -step * static_cast<double>(i));
        windowSum += window;
    }
    // A real sine splits evenly between positive and negative frequency, so the sum is about half
    // the amplitude times windowSum: amplitude 0.5 gives 0.25 * windowSum, and the factor 2
    // restores 0.5.
    return 2.0 * std::abs(sum) / windowSum;
}

std::vector<std::string> topLevelBoxes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> boxes;
    uint64_t offset = 0;
    while (true) {
        unsigned char header[16];
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char*>(header), 8)) {
            break;
        }
        // Box sizes are big-endian and include the header: bytes 00 00 00 20 mean 32, which moves
        // offset to the next box.
        uint64_t size = (uint64_t{header[0]} << 24) | (uint64_t{header[1]} << 16) |
                        (uint64_t{header[2]} << 8) | uint64_t{header[3]};
        boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
        if (size == 1) {  // a 64-bit size follows the type
            if (!in.read(reinterpret_cast<char*>(header + 8), 8)) {
                break;
            }
            size = 0;
            for (int i = 8; i < 16; ++i) {
                size = (size << 8) | header[i];
            }
        }
        // Every accepted size covers at least the header, so offset always grows and the loop
        // ends.
        if (size < 8) {
            break;  // 0: the box runs to the end of the file
        }
        offset += size;
    }
    return boxes;
}

}  // namespace velora::musictest
