/*
 * Writes the merge tests' input media to disk. A tone becomes a WAV file built by hand, header
 * first and then the samples. A movie starts as raw numbered pictures and, when asked for, a tone
 * file, both named after the movie and left beside it; each goes into a composition as a track
 * starting at zero, which is then exported to the path asked for. Media that cannot be opened or
 * exported ends in an exception, so a test does not run on a broken fixture.
 */
#include "MergeFixtures.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "media/ExportSession.h"

namespace tracksew_test {
namespace {

// Puts out the low `bytes` bytes of `value`, lowest first, as WAV headers and samples need on any
// host: 44100 (0xAC44) in four bytes is 44 AC 00 00.
void writeLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Raw numbered pictures in the YUV4MPEG2 format, which the media layer reads as a movie.
void writeNumberedFrames(const std::filesystem::path& path, int frameCount) {
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W" << kPictureWidth << " H" << kPictureHeight << " F" << kFramesPerSecond
        << ":1 Ip A1:1 C420jpeg\n";
    const size_t lumaBytes = static_cast<size_t>(kPictureWidth) * kPictureHeight;
    // With 4:2:0 sampling the two colour planes hold a quarter of the luma size each, so 19200
    // luma bytes go with 9600 chroma bytes. 128 is the neutral value, which leaves the pictures
    // grey.
    const std::vector<char> chroma(lumaBytes / 2, static_cast<char>(128));
    for (int index = 0; index < frameCount; ++index) {
        out << "FRAME\n";
        // The brightness must fit one byte: frame 59 has 252, while frame 60 would wrap to 0.
        out.write(std::vector<char>(lumaBytes, static_cast<char>(lumaOfFrame(index))).data(),
                  static_cast<std::streamsize>(lumaBytes));
        out.write(chroma.data(), static_cast<std::streamsize>(chroma.size()));
    }
}

std::shared_ptr<const media::Asset> openAsset(const std::filesystem::path& path) {
    media::MediaError error;
    auto asset = media::Asset::open(path, &error);
    if (!asset) {
        throw std::runtime_error(error.localizedDescription);
    }
    return asset;
}

void insertFirstTrack(media::Composition& composition, const std::filesystem::path& path,
                      media::MediaType type) {
    auto asset = openAsset(path);
    // at(0) throws std::out_of_range when the file has no track of this type.
    media::AssetTrack source = asset->tracksWithMediaType(type).at(0);
    composition.addMutableTrack(type, media::kCMPersistentTrackID_Invalid)
        ->insertTimeRange(source.timeRange, asset, source, media::kCMTimeZero);
}

}  // namespace

void writeToneFile(const std::filesystem::path& path, Tone tone, double seconds) {
    const auto frames = static_cast<uint32_t>(std::lround(seconds * kSampleRate));
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    // The RIFF size counts what follows it: 36 header bytes plus two per sample, so one second
    // gives 36 + 88200 = 88236.
    writeLittleEndian(out, 36 + frames * 2, 4);
    out << "WAVEfmt ";
    writeLittleEndian(out, 16, 4);
    writeLittleEndian(out, 1, 2);  // PCM
    writeLittleEndian(out, 1, 2);  // mono
    writeLittleEndian(out, kSampleRate, 4);
    writeLittleEndian(out, kSampleRate * 2, 4);
    writeLittleEndian(out, 2, 2);
    writeLittleEndian(out, 16, 2);
    out << "data";
    writeLittleEndian(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        double sample = tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequencyHz *
                                                  static_cast<double>(i) / kSampleRate);
        // The int16_t step comes first because converting a negative double straight to an
        // unsigned type is undefined. An amplitude of 0.4 peaks at 13106; one above 1 would leave
        // the 16-bit range.
        writeLittleEndian(out, static_cast<uint16_t>(static_cast<int16_t>(sample * 32767.0)), 2);
    }
}

void writeMovie(const std::filesystem::path& path, double seconds, std::optional<Tone> tone) {
    std::filesystem::path pictures = path;
    // A test's own .y4m or .wav file with the movie's base name would be overwritten here.
    pictures.replace_extension(".y4m");
    writeNumberedFrames(pictures, static_cast<int>(std::lround(seconds * kFramesPerSecond)));
    auto composition = std::make_shared<media::Composition>();
    insertFirstTrack(*composition, pictures, media::MediaType::video);
    if (tone) {
        std::filesystem::path sound = path;
        sound.replace_extension(".wav");
        writeToneFile(sound, *tone, seconds);
        insertFirstTrack(*composition, sound, media::MediaType::audio);
    }
    auto exporter = media::ExportSession::create(composition, media::ExportPreset::highestQuality);
    exporter->outputURL = path;
    exporter->exportAsynchronously({});
    // Blocks until the export ends, so the status below is final and the movie can be read on
    // return.
    exporter->waitUntilFinished();
    if (exporter->status() != media::ExportStatus::completed) {
        throw std::runtime_error(
            "The fixture movie could not be made: " +
            exporter->error().value_or(media::MediaError{}).localizedDescription);
    }
}

}  // namespace tracksew_test
