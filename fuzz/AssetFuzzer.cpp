// Opens the input as a movie and reads its whole description, as the app does with a picked file.
#include <cmath>

#include "fuzz/FuzzInput.h"
#include "media/Asset.h"

extern "C" {
#include <libavutil/log.h>
}

// libFuzzer calls this once before the first input. Broken movies would otherwise flood the output
// with FFmpeg's messages.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velora::fuzz::check;
    // The next input overwrites this file, so the asset must not outlive the call.
    const std::string& path = velora::fuzz::writeInputFile(data, size);
    media::MediaError error;
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path, &error);
    if (!asset) {
        // Refusing a file is a valid outcome, but only with a message to show.
        check(!error.localizedDescription.empty(), "a refused file says why");
        return 0;
    }
    check(!asset->tracks().empty(), "an asset has a track");
    check(asset->duration() >= media::kCMTimeZero, "the duration is not negative");
    check(std::isfinite(asset->duration().seconds()), "the duration is finite");
    for (const media::AssetTrack& track : asset->tracks()) {
        check(track.timeRange.start >= media::kCMTimeZero, "a track starts at or after zero");
        check(track.timeRange.duration >= media::kCMTimeZero, "a track's length is not negative");
        // A track that starts at 1 second and lasts 2 needs an asset of at least 3 seconds.
        check(track.timeRange.end() <= asset->duration(), "a track ends within the asset");
        check(std::isfinite(track.estimatedDataRate) && track.estimatedDataRate >= 0,
              "the data rate is a rate");
        if (track.mediaType == media::MediaType::video) {
            check(track.naturalSize.width > 0 && track.naturalSize.height > 0,
                  "a picture has a size");
            // The remainder is 0 for negative turns as well, so -90 passes and 45 does not.
            check(track.preferredTransform.rotationDegrees() % 90 == 0, "a quarter turn");
            check(std::isfinite(track.nominalFrameRate) && track.nominalFrameRate >= 0,
                  "the frame rate is a rate");
        } else {
            // Every type other than video lands here, so a new kind of track would have to meet
            // the sound rules or get its own branch.
            check(track.sampleRate > 0 && track.channelCount > 0, "sound has a rate and channels");
        }
    }
    return 0;
}
