/*
 * Builds a composition holding the clip's picture and sound, lets the caller's step retime each
 * track, then exports it. Checks and insertions run on the calling thread, and each one that
 * refuses calls failure and returns null before a session starts. Once the export is under way,
 * its callback reports the outcome from the session's final status. Sound is optional, while the
 * picture must be present, inserted and retimed.
 */
#include "operations/SpeedExport.h"

#include <filesystem>

#include "operations/SpeedChange.h"
#include "operations/WorkingFiles.h"

namespace velora {

std::shared_ptr<media::ExportSession> startSpeedExport(
    const std::shared_ptr<const media::Asset>& asset, const RetimeTrack& retime,
    const SpeedExportRequest& request, RenderSuccess success, RenderFailure failure) {
    using namespace media;
    auto composition = std::make_shared<Composition>();
    // One range serves both tracks. As each is inserted at zero, it also describes where the clip
    // lies in the composition, which is what the retiming step is given.
    TimeRange range{kCMTimeZero, asset->duration()};

    std::vector<AssetTrack> pictureTracks = asset->tracksWithMediaType(MediaType::video);
    if (pictureTracks.empty() || pictureTracks.front().timeRange.isEmpty()) {
        failure("This file has no picture, so its speed cannot be changed.");
        return nullptr;
    }
    // Refers into pictureTracks, which must stay unchanged until the transform and the frame rate
    // have been read below.
    const AssetTrack& picture = pictureTracks.front();
    CompositionTrack* pictureTrack =
        composition->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid);

    // Sound first, each track retimed right after its own insertion, both over the same range.
    std::vector<AssetTrack> sounds = asset->tracksWithMediaType(MediaType::audio);
    if (!sounds.empty()) {
        CompositionTrack* soundTrack =
            composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
        const AssetTrack& sound = sounds.front();
        // A sound track that cannot be added or inserted is passed over and the render goes on,
        // unlike the picture, whose failure ends it.
        if (soundTrack && soundTrack->insertTimeRange(range, asset, sound, kCMTimeZero)) {
            retime(*soundTrack, range);
            soundTrack->preferredTransform = sound.preferredTransform;
        }
    }
    if (!pictureTrack || !pictureTrack->insertTimeRange(range, asset, picture, kCMTimeZero)) {
        failure("Inserting time range failed.");
        return nullptr;
    }
    // The step decides whether the timing can be changed. The one from renderSpeedChange returns
    // true in every case, but another caller's may refuse here.
    if (!retime(*pictureTrack, range)) {
        failure("The clip's timing could not be changed.");
        return nullptr;
    }
    pictureTrack->preferredTransform = picture.preferredTransform;

    std::string output = request.outputPath;
    // Only the default location has its folder created here. A path given by the caller is used as
    // it stands.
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
    // The session's interpolated rate is set for smooth renders alone; sourceOnly leaves it at its
    // initial value. A 24 fps source gives 24, a 120 fps one gives 60.
    if (request.pictures == SpeedPictures::smooth) {
        session->interpolatedFrameRate = smoothFrameRate(picture);
    }
    // Attached before the export starts, so that it can be followed from its beginning.
    if (request.running) {
        request.running->follow(session);
    }
    ExportSession* raw = session.get();
    // The callbacks are moved only here, after the last early return that needs failure. Every
    // status other than completed ends in failure, cancellation included, with no text when the
    // session holds no error.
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
