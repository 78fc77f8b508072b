/*
 * Runs one export of a composition on a detached worker thread and reports how it ended.
 * exportAsynchronously starts run(), which has writeOutput() pick a way to render into a temporary
 * file and commit it, then passes the result to finish(). The worker reads the public settings
 * without a lock, so they must be set before the start and left alone until the completion.
 * Status, progress and the cancel flag are atomic; mutex_ guards the error and the flag that
 * waitUntilFinished waits for.
 */
#include "media/ExportSession.h"

#include <thread>

#include "media/export/ExportJob.h"
#include "media/export/OutputFile.h"
#include "media/smartcut/SmartCut.h"

namespace media {

std::shared_ptr<ExportSession> ExportSession::create(std::shared_ptr<const Composition> composition,
                                                     ExportPreset preset) {
    if (!composition || (!firstTrackWithMedia(*composition, MediaType::video) &&
                         !firstTrackWithMedia(*composition, MediaType::audio))) {
        return nullptr;
    }
    return std::shared_ptr<ExportSession>(new ExportSession(std::move(composition), preset));
}

std::shared_ptr<ExportSession> ExportSession::create(const std::shared_ptr<const Asset>& asset,
                                                     ExportPreset preset) {
    if (!asset) {
        return nullptr;
    }
    return create(Composition::fromAsset(asset), preset);
}

ExportSession::ExportSession(std::shared_ptr<const Composition> composition, ExportPreset preset)
    : composition_(std::move(composition)), preset_(preset) {}

ExportSession::~ExportSession() = default;

std::optional<MediaError> ExportSession::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void ExportSession::cancelExport() {
    cancelRequested_ = true;
}

void ExportSession::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    // The flag is set after the completion returns, so calling this from inside the completion
    // would block for good, as would waiting on a session that is never started.
    finished_.wait(lock, [&] { return completionDone_; });
}

void ExportSession::exportAsynchronously(std::function<void()> completion) {
    ExportStatus expected = ExportStatus::unknown;
    // Only the first call moves the status from unknown to waiting; a later one returns and its
    // completion is dropped uncalled.
    if (!status_.compare_exchange_strong(expected, ExportStatus::waiting)) {
        return;  // one export per session
    }
    completion_ = std::move(completion);
    // The thread keeps the session alive until its completion has run.
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void ExportSession::run() {
    status_ = ExportStatus::exporting;
    // The output's temporary file is gone before the completion runs: a caller told of a
    // failure or a cancel finds nothing left behind.
    std::optional<MediaError> failure = writeOutput();
    if (failure) {
        finish(failure->code == MediaErrorCode::cancelled ? ExportStatus::cancelled
                                                          : ExportStatus::failed,
               failure);
        return;
    }
    progress_ = 1.0f;
    finish(ExportStatus::completed, std::nullopt);
}

std::optional<MediaError> ExportSession::writeOutput() {
    if (outputURL.empty()) {
        return MediaError{MediaErrorCode::invalidArgument, "No output file was given."};
    }
    OutputFile output(outputURL);
    if (output.error()) {
        return output.error();
    }
    std::shared_ptr<const Composition> source = composition_;
    if (timeRange) {
        // A range from 8 s to 15 s of a 10 s composition is cut down to 8 to 10 s; one that starts
        // at 12 s leaves nothing and is refused below.
        TimeRange range = timeRange->intersection({kCMTimeZero, composition_->duration()});
        if (range.isEmpty()) {
            return MediaError{MediaErrorCode::invalidArgument,
                              "The time range to export is empty."};
        }
        source = composition_->clippedTo(range);
    }
    ExportJob job{*source,
                  output.temporaryPath(),
                  outputFileType,
                  shouldOptimizeForNetworkUse,
                  audioMix ? &*audioMix : nullptr,
                  &videoFrameHandler,
                  &videoPlanesHandler,
                  cancelRequested_,
                  [this](float value) { progress_ = value; },
                  interpolatedFrameRate,
                  interpolatedFrameTimes,
                  reversedPictures};
    std::optional<MediaError> failure;
    if (preset_ == ExportPreset::passthrough) {
        failure = runPassthrough(job);
    } else if (copyScaledPictures) {
        // A clip the copy turns down after all (its pictures start late, one has no time) is
        // encoded instead, into the same temporary file.
        failure = runRetimedCopy(job);
        picturesCopied_ = !failure;
        // Only a clip reported as unsupported gets a second try; any other error, or a cancel,
        // ends the export here.
        if (failure && failure->code == MediaErrorCode::unsupported && !cancelRequested_) {
            failure = runTranscode(job);
        }
    } else if (cutMethod == CutMethod::smartCut) {
        CutMethod used = CutMethod::reencode;
        failure = runSmartCutOrTranscode(job, used);
        cutMethodUsed_ = used;
    } else {
        failure = runTranscode(job);
    }
    // A cancel that arrives as the job succeeds still counts here, before the commit; one that
    // arrives later no longer stops the file.
    if (!failure && cancelRequested_) {
        failure = MediaError{MediaErrorCode::cancelled, "The export was cancelled."};
    }
    if (!failure) {
        MediaError commitError;
        if (!output.commit(&commitError)) {
            failure = commitError;
        }
    }
    return failure;
}

void ExportSession::finish(ExportStatus status, std::optional<MediaError> error) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
    }
    // The error is stored first, so a thread that sees the final status also finds its error. The
    // completion then runs with mutex_ released, because it may call error(), which takes the same
    // lock.
    status_ = status;
    if (completion_) {
        completion_();
    }
    std::lock_guard lock(mutex_);
    completionDone_ = true;
    finished_.notify_all();
}

}  // namespace media
