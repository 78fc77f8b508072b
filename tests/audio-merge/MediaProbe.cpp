/*
 * Decodes a media file's first audio or video stream to its end and turns it into numbers that
 * tests can compare. Sound becomes one run of samples indexed by time, in which the strength of a
 * single frequency can then be measured over a span; pictures become a time and a mean brightness
 * each. A missing track or an undecodable file throws, so a test cannot go on to measure nothing.
 */
#include "MediaProbe.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "media/Asset.h"
#include "media/StreamDecoder.h"

namespace tracksew_test {
namespace {

std::unique_ptr<media::StreamDecoder> openFirstStream(const std::filesystem::path& path,
                                                      media::MediaType type) {
    // The asset serves only to find the stream's index; the decoder opens the file again by
    // itself.
    auto asset = media::Asset::open(path);
    if (!asset || asset->tracksWithMediaType(type).empty()) {
        throw std::runtime_error("No such track in " + path.string());
    }
    auto decoder =
        media::StreamDecoder::open(path, asset->tracksWithMediaType(type)[0].streamIndex);
    if (!decoder) {
        throw std::runtime_error("Cannot decode " + path.string());
    }
    return decoder;
}

}  // namespace

double DecodedSound::amplitudeOf(double frequencyHz, double fromSeconds, double toSeconds) const {
    auto first = static_cast<size_t>(std::lround(fromSeconds * sampleRate));
    auto last = std::min(samples.size(), static_cast<size_t>(std::lround(toSeconds * sampleRate)));
    // A span of one sample would make `length - 1` below zero, a division by zero in the window.
    if (last <= first + 1) {
        return 0.0;
    }
    const double length = static_cast<double>(last - first);
    const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    double real = 0.0;
    double imaginary = 0.0;
    double windowSum = 0.0;
    for (size_t i = first; i < last; ++i) {
        double position = static_cast<double>(i - first);
        double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * position / (length - 1));
        // Counting from the start of the sound rather than of the span only turns the phase, which
        // hypot() ignores.
        double phase = step * static_cast<double>(i);
        double sample = static_cast<double>(samples[i]);
        real += window * sample * std::cos(phase);
        imaginary -= window * sample * std::sin(phase);
        windowSum += window;
    }
    // A sine of amplitude 0.4 correlates to about 0.2 times the window's sum; doubling and
    // dividing by that sum gives 0.4 back, whatever the span's length.
    return 2.0 * std::hypot(real, imaginary) / windowSum;
}

DecodedSound decodeSound(const std::filesystem::path& path) {
    auto decoder = openFirstStream(path, media::MediaType::audio);
    DecodedSound sound;
    sound.sampleRate = decoder->codecContext()->sample_rate;
    while (auto decoded = decoder->next()) {
        const AVFrame* frame = decoded->frame.get();
        if (frame->format != AV_SAMPLE_FMT_FLTP) {
            throw std::runtime_error("Expected planar float sound from the AAC decoder");
        }
        // The frame's time decides its place: at 48000 Hz a frame at 0.5 s starts at index 24000,
        // and a gap before it stays silent.
        auto start = static_cast<int64_t>(std::llround(decoded->time.seconds() * sound.sampleRate));
        const auto* channel = reinterpret_cast<const float*>(frame->extended_data[0]);
        for (int i = 0; i < frame->nb_samples; ++i) {
            int64_t at = start + i;
            // Samples timed before zero are dropped, as they have no place on the timeline.
            if (at < 0) {
                continue;
            }
            if (static_cast<size_t>(at) >= sound.samples.size()) {
                sound.samples.resize(static_cast<size_t>(at) + 1, 0.0f);
            }
            sound.samples[static_cast<size_t>(at)] = channel[i];
        }
    }
    return sound;
}

std::vector<DecodedPicture> decodePictures(const std::filesystem::path& path) {
    auto decoder = openFirstStream(path, media::MediaType::video);
    std::vector<DecodedPicture> pictures;
    while (auto decoded = decoder->next()) {
        const AVFrame* frame = decoded->frame.get();
        double sum = 0.0;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                // Rows are `linesize` bytes apart, which can exceed the width because of padding.
                // Each pixel is read as one byte of the first plane, the luma in planar 8-bit YUV.
                sum += frame->data[0][y * frame->linesize[0] + x];
            }
        }
        pictures.push_back({decoded->time.seconds(), sum / (frame->width * frame->height)});
    }
    return pictures;
}

}  // namespace tracksew_test
