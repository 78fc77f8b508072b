#include "operations/SpeedChange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "operations/WorkingFiles.h"

namespace velora {

double speedFactorFromString(const std::string& entry) {
    double factor = 0;
    const char* end = entry.data() + entry.size();
    auto [parsed, code] = std::from_chars(entry.data(), end, factor);
    if (code != std::errc() || parsed != end || !std::isfinite(factor)) {
        return 1.0;
    }
    return factor;
}

double smoothFrameRate(const media::AssetTrack& picture) {
    const double rate = picture.nominalFrameRate > 0 ? picture.nominalFrameRate : 30.0;
    return std::min(rate, kMaximumSmoothFrameRate);
}

std::shared_ptr<media::ExportSession> renderSpeedChange(const std::string& sourceURL, double factor,
                                                        RenderSuccess success,
                                                        RenderFailure failure,
                                                        const SpeedRenderOptions& options) {
    using namespace media;
    if (!std::isfinite(factor) || factor < kMinimumSpeedFactor || factor > kMaximumSpeedFactor) {
        failure("The speed must be between 0.25 and 2.0.");
        return nullptr;
    }
    MediaError openError;
    std::shared_ptr<const Asset> asset = Asset::open(sourceURL, &openError);
    if (!asset) {
        failure(openError.localizedDescription);
        return nullptr;
    }
    auto composition = std::make_shared<Composition>();
    TimeRange range{kCMTimeZero, asset->duration()};

    std::vector<AssetTrack> pictures = asset->tracksWithMediaType(MediaType::video);
    if (pictures.empty() || pictures.front().timeRange.isEmpty()) {
        failure("This file has no picture, so its speed cannot be changed.");
        return nullptr;
    }
    const AssetTrack& picture = pictures.front();
    CompositionTrack* pictureTrack =
        composition->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid);
    Time scaledDuration = multiplyByFloat64(asset->duration(), 1.0 / factor);

    // Sound first, each track scaled right after its own insertion, both over the same range.
    std::vector<AssetTrack> sounds = asset->tracksWithMediaType(MediaType::audio);
    if (!sounds.empty()) {
        CompositionTrack* soundTrack =
            composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
        const AssetTrack& sound = sounds.front();
        if (soundTrack && soundTrack->insertTimeRange(range, asset, sound, kCMTimeZero)) {
            soundTrack->scaleTimeRange(range, scaledDuration);
            soundTrack->preferredTransform = sound.preferredTransform;
        }
    }
    if (!pictureTrack || !pictureTrack->insertTimeRange(range, asset, picture, kCMTimeZero)) {
        failure("Inserting time range failed.");
        return nullptr;
    }
    pictureTrack->scaleTimeRange(range, scaledDuration);
    pictureTrack->preferredTransform = picture.preferredTransform;

    std::string output = options.outputPath;
    if (output.empty()) {
        std::string folder =
            std::filesystem::path(workingfiles::speedVideo()).parent_path().string();
        std::string folderError;
        if (!createDirectory(folder, &folderError)) {
            failure(folderError);
            return nullptr;
        }
        output = workingfiles::speedVideo();
    }
    // Whatever is at the output path (the previous render, or the source itself) stays in place
    // until the new movie is complete and renamed over it, so a failed render leaves it intact.
    // Only a folder there is refused now, before any work.
    if (std::error_code code; std::filesystem::is_directory(output, code)) {
        failure("Unable to delete file: \"" + output + "\" is a folder.");
        return nullptr;
    }

    auto session = ExportSession::create(composition, ExportPreset::highestQuality);
    if (!session) {
        failure(std::nullopt);
        return nullptr;
    }
    session->outputURL = output;
    session->outputFileType = FileType::mpeg4;
    session->shouldOptimizeForNetworkUse = true;
    if (options.smooth && factor < 1.0) {
        session->interpolatedFrameRate = smoothFrameRate(picture);
    }
    if (options.running) {
        options.running->follow(session);
    }
    ExportSession* raw = session.get();
    session->exportAsynchronously(
        [raw, output, success = std::move(success), failure = std::move(failure)] {
            if (raw->status() == ExportStatus::completed) {
                success(output);
                return;
            }
            std::optional<MediaError> error = raw->error();
            failure(error ? std::optional<std::string>(error->localizedDescription) : std::nullopt);
        });
    return session;
}

}  // namespace velora
