/*
 * Opens the result twice: through Asset for the times its tracks show, then as a bare container to
 * count picture packets. meetsExpectation tests the picture times, then the count, then the sound,
 * and stops at the first mismatch, so `why` names the earliest one. The stream index of the first
 * picture track ties the two passes together.
 */
#include "media/smartcut/CutCheck.h"

#include <cmath>

#include "media/Asset.h"
#include "media/FfmpegHandles.h"

namespace media::smartcut {
namespace {

// The picture packets of the first picture track, or nothing when it cannot be read.
std::optional<size_t> countPictures(const std::string& path, int streamIndex) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    InputFormatPtr input(raw);
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    PacketPtr packet = makePacket();
    size_t count = 0;
    while (av_read_frame(raw, packet.get()) >= 0) {
        // Discarding is a request to the demuxer, so the stream index is still tested. Reading
        // stops alike at the end and at an error, which then shows as too small a count.
        count += packet->stream_index == streamIndex ? 1 : 0;
        av_packet_unref(packet.get());
    }
    return count;
}

}  // namespace

bool meetsExpectation(const std::string& path, const CutExpectation& expected, std::string* why) {
    auto fail = [why](std::string text) {
        if (why) {
            *why = std::move(text);
        }
        return false;
    };
    std::shared_ptr<const Asset> movie = Asset::open(path);
    if (!movie) {
        return fail("the result cannot be opened");
    }
    const std::vector<AssetTrack> pictures = movie->tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        return fail("the result has no picture");
    }
    const TimeRange shown = pictures.front().timeRange;
    // With frames of 0.04 s, the start may be off by 0.02 s and the length by 0.04 s.
    if (std::abs(shown.start.seconds()) > expected.frameSeconds / 2 ||
        std::abs(shown.duration.seconds() - expected.pictureSeconds) > expected.frameSeconds) {
        return fail("its pictures show from " + std::to_string(shown.start.seconds()) + " for " +
                    std::to_string(shown.duration.seconds()) + " s");
    }
    std::optional<size_t> count = countPictures(path, pictures.front().streamIndex);
    // A file that cannot be read gives no count, which equals no number, so it fails here and is
    // reported as 0.
    if (count != expected.pictureCount) {
        return fail("it holds " + std::to_string(count.value_or(0)) + " pictures, not " +
                    std::to_string(expected.pictureCount));
    }
    const std::vector<AssetTrack> sounds = movie->tracksWithMediaType(MediaType::audio);
    // Fails both ways, for sound that is absent and for sound nobody expected. Past this test,
    // front() has a track whenever an end time is set.
    if (expected.soundEndSeconds.has_value() != !sounds.empty()) {
        return fail("its sound is missing or unexpected");
    }
    if (expected.soundEndSeconds &&
        std::abs(sounds.front().timeRange.end().seconds() - *expected.soundEndSeconds) >
            expected.soundFrameSeconds + 0.001) {
        return fail("its sound ends at " +
                    std::to_string(sounds.front().timeRange.end().seconds()));
    }
    return true;
}

}  // namespace media::smartcut
