/*
 * Builds a composition from the first picture track of one file and the first sound track of
 * another, plus the picture file's own sound when it has one, and starts a passthrough export of
 * it. An unreadable file, a missing picture, a folder that cannot be made or an export that cannot
 * be created ends the call at once. A sound that is missing or cannot be inserted is only logged.
 * The destination is dealt with before the export starts, and the export's callback reports the
 * outcome.
 */
#include "operations/MergeVideoWithAudio.h"

#include <filesystem>

#include "operations/WorkingFiles.h"

namespace velora {

std::shared_ptr<media::ExportSession> mergeVideoWithAudio(const std::string& pictureURL,
                                                          const std::string& soundURL,
                                                          MergeCompletion completion,
                                                          const MergeOptions& options) {
    using namespace media;
    // Ends the call before an export is running: logs, completes and gives the null to return. It
    // holds the completion by reference, so it must not be used once the completion has been moved
    // into the export's callback below.
    auto failNow = [&](MediaError error) -> std::shared_ptr<ExportSession> {
        options.log(error.localizedDescription);
        completion(error, std::nullopt);
        return nullptr;
    };
    MediaError openError;
    std::shared_ptr<const Asset> pictureAsset = Asset::open(pictureURL, &openError);
    if (!pictureAsset) {
        return failNow(openError);
    }
    std::shared_ptr<const Asset> soundAsset = Asset::open(soundURL, &openError);
    if (!soundAsset) {
        return failNow(openError);
    }
    std::vector<AssetTrack> pictures = pictureAsset->tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        return failNow({MediaErrorCode::noSuchTrack, "The reversed picture is missing."});
    }
    auto composition = std::make_shared<Composition>();
    CompositionTrack* pictureTrack =
        composition->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid);
    CompositionTrack* soundTrack =
        composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
    CompositionTrack* ownSoundTrack =
        composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
    const AssetTrack& picture = pictures.front();
    pictureTrack->preferredTransform = picture.preferredTransform;

    // From zero to the picture's end, so that a picture starting after zero is not cut short;
    // sound longer than the picture is cut there.
    TimeRange range{kCMTimeZero, picture.timeRange.end()};
    std::vector<AssetTrack> sounds = soundAsset->tracksWithMediaType(MediaType::audio);
    std::vector<AssetTrack> ownSounds = pictureAsset->tracksWithMediaType(MediaType::audio);
    MediaError insertError;
    bool inserted =
        pictureTrack->insertTimeRange(range, pictureAsset, picture, kCMTimeZero, &insertError);
    // Each insertion depends on the one before: without the picture neither sound is tried, and
    // without the separate sound the picture's own is left out too.
    if (inserted) {
        if (sounds.empty()) {
            inserted = false;
            insertError = {MediaErrorCode::noSuchTrack, "The reversed sound is missing."};
        } else {
            inserted = soundTrack->insertTimeRange(range, soundAsset, sounds.front(), kCMTimeZero,
                                                   &insertError);
        }
    }
    if (inserted && !ownSounds.empty()) {
        // The returned flag is not read here; a failure shows only through the text left in
        // insertError, which is tested next.
        ownSoundTrack->insertTimeRange(range, pictureAsset, ownSounds.front(), kCMTimeZero,
                                       &insertError);
    }
    if (!insertError.localizedDescription.empty()) {
        options.log(insertError.localizedDescription);  // the export goes on with what is in
    }

    std::string output = options.outputPath.empty() ? workingfiles::newVideo() : options.outputPath;
    std::string folder = std::filesystem::path(output).parent_path().string();
    std::string folderError;
    if (!folder.empty() && !createDirectory(folder, &folderError)) {
        return failNow({MediaErrorCode::writeFailed, folderError});
    }
    // The clip in use may be the very file about to be written; removing it now would lose it if
    // the export then failed.
    if (options.clipInUse.empty() || !isSameFile(options.clipInUse, output)) {
        std::string deleteError;
        if (!deleteFile(output, &deleteError)) {
            options.log(deleteError);
        }
    }
    // The picture was encoded moments ago and the sound too: copying both keeps their quality
    // and spares a second encoding of every picture.
    std::shared_ptr<ExportSession> session =
        ExportSession::create(composition, ExportPreset::passthrough);
    if (!session) {
        return failNow({MediaErrorCode::noSuchTrack, "There is nothing to export."});
    }
    session->outputURL = output;
    session->outputFileType = FileType::mpeg4;
    session->shouldOptimizeForNetworkUse = true;
    ExportSession* raw = session.get();
    LogSink log = options.log;
    session->exportAsynchronously([raw, output, log, completion = std::move(completion)] {
        if (raw->status() == ExportStatus::completed) {
            completion(std::nullopt, output);
            return;
        }
        // Every end other than completed comes here. When the session gives no reason a general
        // one is used, so the completion still receives an error.
        MediaError error = raw->error().value_or(
            MediaError{MediaErrorCode::writeFailed, "The reversed clip could not be written."});
        log(error.localizedDescription);
        completion(error, std::nullopt);
    });
    return session;
}

}  // namespace velora
