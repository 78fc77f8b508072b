/*
 * Turns a clip into one that plays backwards, on a detached thread of its own. A clip with sound
 * goes through four steps in order: the sound is extracted, the sound is reversed, the picture is
 * reversed, and the two are merged; a clip without sound needs only the picture step. Each step
 * gives nothing on failure and leaves its reason in the shared error, which ends the run early.
 * The mutex guards the finished flag, the current export and the statistics, which other threads
 * may ask for during the run, while the cancel flag and the progress are used outside it.
 */
#include "operations/ReverseClip.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "operations/AVUtilities.h"
#include "operations/MergeVideoWithAudio.h"
#include "operations/ReverseAudio.h"
#include "operations/WorkingFiles.h"

namespace velora {
namespace {
using namespace media;

// Shares of the progress bar taken by the steps of a clip with sound.
constexpr double kExtractShare = 0.02;
// With the extraction's 0.02, the sound covers 0.02 to 0.10 of the bar and the picture 0.10 to
// 0.95. The merge has no constant: it gets what is left, 0.05, so the three shares must add up to
// less than 1.
constexpr double kSoundShare = 0.08;
constexpr double kPictureShare = 0.85;

MediaError cancelledError() {
    return {MediaErrorCode::cancelled, "The reversal was cancelled."};
}

}  // namespace

std::shared_ptr<ReverseClipTask> ReverseClipTask::start(std::string sourceURL,
                                                        ReverseClipCompletion completion,
                                                        ReverseClipOptions options) {
    std::shared_ptr<ReverseClipTask> task(
        new ReverseClipTask(std::move(sourceURL), std::move(completion), std::move(options)));
    if (task->options_.running) {
        // The task holds options_.running, so callbacks that held the task strongly could keep
        // both alive in a circle. Once the task is gone, progress reads as complete and cancelling
        // does nothing.
        std::weak_ptr<ReverseClipTask> weak = task;
        task->options_.running->follow(
            [weak] {
                std::shared_ptr<ReverseClipTask> running = weak.lock();
                return running ? running->progress() : 1.0f;
            },
            [weak] {
                if (std::shared_ptr<ReverseClipTask> running = weak.lock()) {
                    running->cancel();
                }
            });
    }
    // The thread keeps the task alive until its completion has run.
    std::thread([task] { task->run(); }).detach();
    return task;
}

ReverseClipTask::ReverseClipTask(std::string sourceURL, ReverseClipCompletion completion,
                                 ReverseClipOptions options)
    : sourceURL_(std::move(sourceURL)),
      completion_(std::move(completion)),
      options_(std::move(options)) {}

bool ReverseClipTask::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void ReverseClipTask::cancel() {
    // The flag is set before the lock is taken, and runExport publishes its session before it
    // reads the flag. Whichever thread comes first, the export is therefore cancelled, either here
    // or there.
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (export_) {
        export_->cancelExport();
    }
}

// Returns only after the completion has returned, because run sets the flag last. Calling this
// from inside the completion would block forever.
void ReverseClipTask::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [&] { return finished_; });
}

ReverseStatistics ReverseClipTask::statistics() const {
    std::lock_guard lock(mutex_);
    return statistics_;
}

void ReverseClipTask::run() {
    MediaError error;
    std::optional<std::string> url = reverse(error);
    // Whatever step broke off, a cancelled run reports the cancellation rather than that step's
    // own error. A result that was already whole when the cancel came is still delivered as a
    // success.
    if (!url && cancelled_) {
        error = cancelledError();
    }
    // However the run ended, its intermediates go (a 1080p clip's are tens of megabytes); only
    // the result stays, which for a clip without sound is the reversed picture itself.
    removeIntermediates(url);
    // The process's folder goes once nothing of the run is left in it (before the completion,
    // which may start the next run).
    std::error_code notEmpty;
    // std::filesystem::remove deletes a directory only when it is empty, and the error code keeps
    // a refusal from throwing, so a folder still holding files simply stays.
    std::filesystem::remove(std::filesystem::path(processTemporaryDirectory()).parent_path(),
                            notEmpty);
    if (url) {
        progress_ = 1.0f;
        completion_(std::nullopt, url);
    } else {
        completion_(error, std::nullopt);
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    finishedCondition_.notify_all();
}

ReverseControl ReverseClipTask::controlFor(double from, double span) {
    return ReverseControl{[this, from, span](double fraction) {
                              progress_ = static_cast<float>(from + span * fraction);
                          },
                          &cancelled_};
}

void ReverseClipTask::clearWorkingFile(const std::string& path) {
    if (isSameFile(sourceURL_, path)) {
        return;  // still being read: the new file replaces it when complete
    }
    std::string deleteError;
    if (!deleteFile(path, &deleteError)) {
        options_.settings.log(deleteError);
    }
}

void ReverseClipTask::removeIntermediates(const std::optional<std::string>& result) {
    for (const std::string& path : {workingfiles::extractedSound(), workingfiles::reversedSound(),
                                    workingfiles::reversedPicture()}) {
        // The requested output path is spared even after a failure, in case the caller chose one
        // of these names. clearWorkingFile spares the source clip in the same way.
        if (path != options_.outputPath && (!result || !isSameFile(path, *result))) {
            clearWorkingFile(path);
        }
    }
}

std::optional<std::string> ReverseClipTask::reverse(MediaError& error) {
    const ReverseSettings& settings = options_.settings;
    if (std::string why; processTemporaryDirectory(&why).empty()) {
        error = {MediaErrorCode::writeFailed,
                 why.empty() ? "There is no folder for temporary files." : why};
        return std::nullopt;
    }
    std::shared_ptr<const Asset> asset = Asset::open(sourceURL_, &error);
    if (!asset) {
        settings.log(kReaderFailureLogLine);
        return std::nullopt;
    }
    // Checked before the sound is touched, so that a clip without picture fails at once.
    if (asset->tracksWithMediaType(MediaType::video).empty()) {
        settings.log(kNoPictureTrackLogLine);
        error = {MediaErrorCode::noSuchTrack, "This clip has no picture to reverse."};
        return std::nullopt;
    }
    // Without sound there is nothing to merge, so the picture is written straight to the output
    // and takes the whole bar, 0 to 1.
    if (asset->tracksWithMediaType(MediaType::audio).empty()) {
        std::string output =
            options_.outputPath.empty() ? workingfiles::reversedPicture() : options_.outputPath;
        clearWorkingFile(output);
        return reversePicture(asset, output, 0.0, 1.0, error);
    }

    std::optional<std::string> soundSource = extractSound(asset, error);
    // Only this code falls back to the clip; a cancelled or otherwise failed extraction ends the
    // run below. After the fallback, error still holds the old reason, which does no harm because
    // run reads it only when there is no result.
    if (!soundSource && error.code == MediaErrorCode::unsupported) {
        // Sound that an M4A file cannot carry as it is (PCM from a camera, say) is read
        // straight from the clip instead.
        settings.log(error.localizedDescription);
        soundSource = sourceURL_;
    }
    if (!soundSource) {
        return std::nullopt;
    }
    ReverseStatistics soundStatistics;
    std::optional<std::string> reversedSound = reverseAudio(
        *soundSource, &error, settings, controlFor(kExtractShare, kSoundShare), &soundStatistics);
    if (!reversedSound) {
        if (error.code == MediaErrorCode::unreadableFile ||
            error.code == MediaErrorCode::decodeFailed) {
            // The message would name the temporary copy of the sound, not the user's clip.
            error.localizedDescription =
                "The sound of \"" + sourceURL_ + "\" cannot be read: the file is damaged.";
        }
        return std::nullopt;
    }
    {
        // Stored before the picture step, which replaces the other statistics but carries this
        // count over.
        std::lock_guard lock(mutex_);
        statistics_.soundFrames = soundStatistics.soundFrames;
    }
    std::string picture = workingfiles::reversedPicture();
    clearWorkingFile(picture);
    if (!reversePicture(asset, picture, kExtractShare + kSoundShare, kPictureShare, error)) {
        return std::nullopt;
    }

    std::optional<MediaError> mergeError;
    std::optional<std::string> merged;
    MergeOptions mergeOptions{options_.outputPath, sourceURL_, settings.log};
    // The callback writes to locals of this function, so it must have run before they are read.
    // Without a session it already has; with one, runExport waits for the session to finish first.
    std::shared_ptr<ExportSession> session = mergeVideoWithAudio(
        picture, *reversedSound,
        [&](const std::optional<MediaError>& e, const std::optional<std::string>& url) {
            mergeError = e;
            merged = url;
        },
        mergeOptions);
    if (session) {
        // The returned error is not needed here, since the merge's callback delivers both the
        // outcome and the reason.
        runExport(session, kExtractShare + kSoundShare + kPictureShare,
                  1.0 - kExtractShare - kSoundShare - kPictureShare);
    }
    if (!merged) {
        error = mergeError.value_or(
            MediaError{MediaErrorCode::writeFailed, "The reversed clip could not be written."});
        return std::nullopt;
    }
    return merged;
}

std::optional<std::string> ReverseClipTask::reversePicture(
    const std::shared_ptr<const Asset>& asset, const std::string& output, double from, double span,
    MediaError& error) {
    std::optional<std::string> result;
    // The result is returned right after this call, so the code relies on the callback having run
    // by the time reverse returns.
    AVUtilities::reverse(
        asset, output,
        [&](const ReversedPicture& reversed) {
            {
                std::lock_guard lock(mutex_);
                int64_t soundFrames = statistics_.soundFrames;
                statistics_ = reversed.statistics;
                statistics_.soundFrames = soundFrames;
            }
            if (reversed.error) {
                error = *reversed.error;
            } else {
                result = output;
            }
        },
        options_.settings, controlFor(from, span));
    return result;
}

std::optional<std::string> ReverseClipTask::extractSound(const std::shared_ptr<const Asset>& asset,
                                                         MediaError& error) {
    std::string output = workingfiles::extractedSound();
    clearWorkingFile(output);
    auto composition = std::make_shared<Composition>();
    CompositionTrack* track =
        composition->addMutableTrack(MediaType::audio, kCMPersistentTrackID_Invalid);
    // Taking the front is valid because reverse calls this only after finding at least one sound
    // track.
    const AssetTrack sound = asset->tracksWithMediaType(MediaType::audio).front();
    MediaError insertError;
    if (!track->insertTimeRange(sound.timeRange, asset, sound, kCMTimeZero, &insertError)) {
        options_.settings.log(insertError.localizedDescription);  // exported with what is in
    }
    std::shared_ptr<ExportSession> session =
        ExportSession::create(composition, ExportPreset::passthrough);
    if (!session) {
        error = {MediaErrorCode::noSuchTrack, "The clip's sound could not be read."};
        return std::nullopt;
    }
    session->outputURL = output;
    session->outputFileType = FileType::appleM4A;
    // The completion is empty because runExport follows the session by its status instead.
    session->exportAsynchronously([] {});
    if (std::optional<MediaError> failure = runExport(session, 0.0, kExtractShare)) {
        error = *failure;
        return std::nullopt;
    }
    return output;
}

// Blocks until an already started session ends, and gives nothing when it completed. Meanwhile the
// session is reachable through export_, so cancel can stop it from another thread.
std::optional<MediaError> ReverseClipTask::runExport(const std::shared_ptr<ExportSession>& session,
                                                     double from, double span) {
    {
        std::lock_guard lock(mutex_);
        export_ = session;
    }
    if (cancelled_) {
        session->cancelExport();
    }
    while (session->status() == ExportStatus::waiting ||
           session->status() == ExportStatus::exporting) {
        // Halfway through the merge, for example, this gives 0.95 + 0.05 × 0.5 = 0.975.
        progress_ = static_cast<float>(from + span * static_cast<double>(session->progress()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    session->waitUntilFinished();
    {
        std::lock_guard lock(mutex_);
        // Dropped so that a later cancel does not reach a session that has ended.
        export_.reset();
    }
    if (session->status() == ExportStatus::completed) {
        return std::nullopt;
    }
    // An export that failed after a cancel was asked for also counts as cancelled, whatever error
    // it ended with.
    if (session->status() == ExportStatus::cancelled || cancelled_) {
        return cancelledError();
    }
    return session->error().value_or(
        MediaError{MediaErrorCode::writeFailed, "The export did not complete."});
}

}  // namespace velora
