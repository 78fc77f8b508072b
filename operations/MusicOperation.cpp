/*
 * Runs two exports in a row: the first writes the clip's picture without sound, the second reads
 * that file back and lays the music under it. The second is started from the first one's
 * completion, because the intermediate must be whole before it is opened. Both share one set of
 * options, so the same running operation follows each in turn and is asked between and after them
 * whether it was cancelled. Failures before an export starts call the completion directly on the
 * current thread; later ones arrive through the export's callback.
 */
#include "operations/MusicOperation.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "media/Asset.h"
#include "media/Composition.h"
#include "media/ExportSession.h"
#include "operations/MusicPlan.h"
#include "operations/WorkingFiles.h"

namespace velora {
namespace {

using namespace media;

std::string pictureOnlyPath(const MusicOperationOptions& options) {
    return options.pictureOnlyURL.empty() ? workingfiles::finalVideo() : options.pictureOnlyURL;
}

std::string resultPath(const MusicOperationOptions& options) {
    return options.resultURL.empty() ? workingfiles::newVideo() : options.resultURL;
}

// The folder that will hold `path`, made when missing. A bare file name lives in the current
// folder, which is there already.
std::optional<MediaError> prepareFolderFor(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::string reason;
    if (!folder.empty() && !createDirectory(folder, &reason)) {
        return MediaError{MediaErrorCode::writeFailed, reason};
    }
    return std::nullopt;
}

// The clip's first picture track, or the reason there is none.
std::optional<AssetTrack> firstPictureTrack(const Asset& asset, MediaError* error) {
    std::vector<AssetTrack> pictures = asset.tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        *error = {MediaErrorCode::noSuchTrack,
                  "\"" + asset.path() + "\" has no picture to put music under."};
        return std::nullopt;
    }
    // Returned by value, so the track outlives the list it was taken from.
    return pictures.front();
}

MediaError noPictureTrack() {
    return {MediaErrorCode::unsupported, "The movie could not be given a picture track."};
}

MediaError exportNotStarted() {
    return {MediaErrorCode::unsupported, "The movie could not be exported."};
}

// The session may end without completing and without a reason; the general error keeps the
// completion from receiving neither an error nor a URL.
MediaError exportFailed(const ExportSession& session) {
    return session.error().value_or(
        MediaError{MediaErrorCode::encodeFailed, "The movie could not be exported."});
}

// The music file when it can be used: it opens, has a sound track, and its duration is finite
// and above zero. Nothing, and the reason, otherwise.
std::shared_ptr<const Asset> openMusic(const std::string& musicURL, MediaError* error) {
    std::shared_ptr<const Asset> music = Asset::open(musicURL, error);
    if (!music) {
        return nullptr;
    }
    if (music->tracksWithMediaType(MediaType::audio).empty()) {
        *error = {MediaErrorCode::noSuchTrack,
                  "\"" + musicURL + "\" has no sound to put under the clip."};
        return nullptr;
    }
    // The finite test is needed beside the comparison: a NaN duration is not below or equal to
    // zero, so it would pass the second test alone and reach the plan's division.
    const double seconds = music->duration().seconds();
    if (!std::isfinite(seconds) || seconds <= 0) {
        *error = {MediaErrorCode::unreadableFile,
                  "\"" + musicURL + "\" has no length to put under the clip."};
        return nullptr;
    }
    return music;
}

}  // namespace

// Opens the file only to learn whether it can be used and lets it go again; mergeMusicWithVideo
// opens it anew when it needs the sound.
std::optional<MediaError> checkMusicFile(const std::string& musicURL) {
    MediaError error;
    if (!openMusic(musicURL, &error)) {
        return error;
    }
    return std::nullopt;
}

void removeExistingDestination(const std::string& url, const LogSink& log) {
    std::string reason;
    if (!deleteFile(url, &reason)) {
        log("Couldn't remove existing destination file: " + reason);
    }
}

std::optional<std::string> exportPictureOnly(const std::string& clipURL, MusicCompletion completion,
                                             const MusicOperationOptions& options) {
    MediaError error;
    std::shared_ptr<const Asset> clip = Asset::open(clipURL, &error);
    // When the clip did not open, error already holds that reason; otherwise firstPictureTrack
    // fills it in. One test of picture therefore covers both failures.
    std::optional<AssetTrack> picture = clip ? firstPictureTrack(*clip, &error) : std::nullopt;
    if (!picture) {
        completion(error, std::nullopt);
        return std::nullopt;
    }
    auto composition = std::make_shared<Composition>();
    CompositionTrack* pictureTrack =
        composition->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid);
    if (!pictureTrack) {
        completion(noPictureTrack(), std::nullopt);
        return std::nullopt;
    }
    // The turn and placement are carried over to the new track, so the picture-only movie is shown
    // the way the clip is.
    pictureTrack->preferredTransform = picture->preferredTransform;
    // Over the whole clip, not just the picture's own range. Should this fail, the export runs
    // with what is there, and fails itself when that is nothing.
    pictureTrack->insertTimeRange({kCMTimeZero, clip->duration()}, clip, *picture, kCMTimeZero);

    const std::string output = pictureOnlyPath(options);
    if (std::optional<MediaError> folderError = prepareFolderFor(output)) {
        completion(*folderError, std::nullopt);
        return std::nullopt;
    }
    std::shared_ptr<ExportSession> session =
        ExportSession::create(composition, ExportPreset::highestQuality);
    if (!session) {
        options.log("failed " + exportNotStarted().localizedDescription);
        completion(exportNotStarted(), std::nullopt);
        return std::nullopt;
    }
    session->outputURL = output;
    session->outputFileType = FileType::mpeg4;
    // This export takes the progress from 0 to 0.5 and the merge continues from 0.5, so the two
    // read as one operation. Following begins before the export is started, so that no part of it
    // runs unfollowed.
    if (options.running) {
        options.running->follow(session, 0.0f, 0.5f);
    }
    // The clip itself may sit at this path: it stays until the new movie replaces it whole.
    if (!isSameFile(clipURL, output)) {
        removeExistingDestination(output, options.log);
    }
    ExportSession* running = session.get();  // the export's thread keeps it alive
    session->exportAsynchronously([running, output, completion, log = options.log] {
        if (running->status() == ExportStatus::completed) {
            log("success");
            completion(std::nullopt, output);
            return;
        }
        // The log tells a missing reason apart by writing nil, while the completion gets the
        // general error from exportFailed in that case.
        std::optional<MediaError> reason = running->error();
        log("failed " + (reason ? reason->localizedDescription : std::string("nil")));
        completion(exportFailed(*running), std::nullopt);
    });
    // The path is given back while the export may still be running; the movie there can be used
    // only after the completion has reported success.
    return output;
}

void mergeMusicWithVideo(const std::string& pictureURL, const std::string& musicURL,
                         MusicCompletion completion, const MusicOperationOptions& options) {
    // Holds the caller's completion by reference, which is enough because it is called only before
    // this function returns. The export's callback below takes its own copy instead, since it may
    // run later.
    auto fail = [&completion](const MediaError& error) { completion(error, std::nullopt); };
    MediaError error;
    std::shared_ptr<const Asset> pictureAsset = Asset::open(pictureURL, &error);
    std::optional<AssetTrack> picture =
        pictureAsset ? firstPictureTrack(*pictureAsset, &error) : std::nullopt;
    if (!picture) {
        return fail(error);
    }
    auto composition = std::make_shared<Composition>();
    CompositionTrack* pictureTrack =
        composition->addMutableTrack(MediaType::video, kCMPersistentTrackID_Invalid);
    if (!pictureTrack) {
        return fail(noPictureTrack());
    }
    pictureTrack->preferredTransform = picture->preferredTransform;
    // Unlike in exportPictureOnly, a failed insertion ends the work here: the sound is measured
    // against this track, so it has to hold the picture first.
    if (!pictureTrack->insertTimeRange({kCMTimeZero, pictureAsset->duration()}, pictureAsset,
                                       *picture, kCMTimeZero, &error)) {
        return fail(error);
    }

    // Checked again although startMusicOperation has done so, because this function can also be
    // called alone and the file may have changed during the first export. A bad picture is
    // reported before bad music.
    std::shared_ptr<const Asset> music = openMusic(musicURL, &error);
    if (!music) {
        return fail(error);
    }
    // This must be a copy, not a reference: the list of tracks is a temporary that is gone after
    // this statement.
    const AssetTrack sound = music->tracksWithMediaType(MediaType::audio).front();
    // Read from the composition after the insertion, so it is the length the picture really has in
    // the result. The file's own duration, passed to the plan beside it, decides how many copies
    // of the music are needed.
    const Time pictureDuration = pictureTrack->timeRange().duration;
    if (CompositionTrack* soundTrack =
            composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid)) {
        const std::vector<MusicInsertion> plan =
            planMusic({pictureAsset->duration().seconds(), music->duration(), pictureDuration});
        if (plan.empty()) {
            return fail({MediaErrorCode::invalidArgument,
                         "The music cannot be fitted to a picture without length."});
        }
        // Every entry takes its stretch from the same sound track, and the plan lists them in
        // order of time, so each copy is added behind the one before. The first failure ends the
        // operation before anything is written.
        for (const MusicInsertion& insertion : plan) {
            if (!soundTrack->insertTimeRange(insertion.source, music, sound, insertion.destination,
                                             &error)) {
                return fail(error);
            }
        }
        // Rounding to the music's time scale may leave the copies a tick past the picture.
        if (soundTrack->timeRange().end() > pictureDuration) {
            soundTrack->clipTo({kCMTimeZero, pictureDuration});
        }
    }

    // The previous result is not removed first: it may be the clip being edited, and the export
    // replaces it only once the new movie is whole, so a failure leaves it as it was.
    const std::string output = resultPath(options);
    if (std::optional<MediaError> folderError = prepareFolderFor(output)) {
        return fail(*folderError);
    }
    std::shared_ptr<ExportSession> session =
        ExportSession::create(composition, ExportPreset::highestQuality);
    if (!session) {
        return fail(exportNotStarted());
    }
    session->outputURL = output;
    session->outputFileType = FileType::mpeg4;
    session->shouldOptimizeForNetworkUse = true;
    if (options.running) {
        options.running->follow(session, 0.5f, 1.0f);
    }
    // Nothing is logged for this export; the reason for a failure reaches only the completion.
    ExportSession* running = session.get();
    session->exportAsynchronously([running, output, completion] {
        if (running->status() == ExportStatus::completed) {
            completion(std::nullopt, output);
        } else {
            completion(exportFailed(*running), std::nullopt);
        }
    });
}

std::optional<std::string> startMusicOperation(const std::string& clipURL,
                                               const std::string& musicURL,
                                               MusicCompletion completion,
                                               const MusicOperationOptions& options) {
    // Done before the first export, since the merge would find unusable music only after the whole
    // picture had been encoded.
    if (std::optional<MediaError> refusal = checkMusicFile(musicURL)) {
        completion(*refusal, std::nullopt);
        return std::nullopt;
    }
    // A cancelled run leaves nothing: the intermediate goes too (unless it is the clip itself).
    auto endCancelled = [clipURL, completion, log = options.log](const std::string& pictureURL) {
        if (!isSameFile(clipURL, pictureURL)) {
            removeExistingDestination(pictureURL, log);
        }
        completion(operationCancelledError(), std::nullopt);
    };
    return exportPictureOnly(
        clipURL,
        [musicURL, completion, options, endCancelled](
            const std::optional<MediaError>& error, const std::optional<std::string>& pictureURL) {
            // Without a URL there is no intermediate to merge, and the first export's error is
            // passed on as it is.
            if (!pictureURL) {
                completion(error, std::nullopt);
                return;
            }
            // A cancel can arrive when the first export has already completed; without this test
            // the merge would still be started.
            if (wasCancelled(options.running)) {
                endCancelled(*pictureURL);
                return;
            }
            // The argument belongs to the callback now running, so the path is copied for the
            // merge's callback, which may run after this one has returned.
            const std::string picture = *pictureURL;
            mergeMusicWithVideo(
                picture, musicURL,
                [completion, running = options.running, endCancelled, picture](
                    const std::optional<MediaError>& mergeError,
                    const std::optional<std::string>& result) {
                    // The result is tested first: a cancel that comes after the merged movie is
                    // complete does not undo it, and the result is reported as a success. A merge
                    // that fails without a cancel passes on its own error and leaves the
                    // intermediate where it is.
                    if (!result && wasCancelled(running)) {
                        endCancelled(picture);
                        return;
                    }
                    completion(mergeError, result);
                },
                options);
        },
        options);
}

}  // namespace velora
