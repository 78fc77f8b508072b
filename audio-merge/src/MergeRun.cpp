/*
 * Carries one export from its turn on the lane to its outcome. start() settles whether the run was
 * already cancelled, clears the output path and launches the export plus a watching thread. The
 * exporter's callback reaches exportEnded(), which stores outcome_ and wakes watch(), and that
 * posts the last progress and the outcome through the executor. mutex_ guards started_,
 * cancelRequested_ and outcome_, and is not held while the exporter is cancelled or a task is
 * posted.
 */
#include "MergeRun.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// This only sets how often progress is looked at; the end of the export wakes the watcher at once.
constexpr std::chrono::milliseconds kProgressInterval{100};

TracksewResult exportFailure(TracksewMergeError code,
                             const std::optional<media::MediaError>& error) {
    std::error_code errorCode = make_error_code(code);
    return TracksewResult(
        TracksewFailure{errorCode, error ? error->localizedDescription : errorCode.message()});
}

}  // namespace

Tracksew::Run::Run(std::shared_ptr<media::ExportSession> exporter, std::string outputPath,
                   Tracksew::Progress progress, Tracksew::Completion completion,
                   TracksewExecutor executor, Tracksew::LogSink log)
    : exporter_(std::move(exporter)),
      outputPath_(std::move(outputPath)),
      progress_(std::move(progress)),
      completion_(std::move(completion)),
      executor_(std::move(executor)),
      log_(std::move(log)) {}

void Tracksew::Run::start(std::shared_ptr<tracksew::ExportLane::Turn> turn) {
    bool cancelled = false;
    {
        // One lock covers reading the request and setting started_, so a cancel lands on one side:
        // earlier, and the export is not launched; later, and cancel() sees started_ and tells the
        // exporter.
        std::lock_guard lock(mutex_);
        cancelled = cancelRequested_;
        started_ = !cancelled;
    }
    if (cancelled) {
        log_("cancelled");
        postOutcome(exportFailure(TracksewMergeError::exportCancelled, std::nullopt),
                    std::move(turn));
        return;
    }
    log_("started");
    removePreviousOutput();
    exporter_->outputURL = outputPath_;
    // Before the export starts: a cancel from this callback stops it before any work.
    postProgress(0.0f);
    // The exporter keeps its completion: a strong reference there would keep this run alive
    // for good. The watching thread holds the run until the end.
    exporter_->exportAsynchronously([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->exportEnded();
        }
    });
    // The thread is detached, so its captured pointer is what keeps the run alive, and its copy of
    // the turn lasts at least until watch() returns.
    std::thread([self = shared_from_this(), turn = std::move(turn)] {
        self->watch(turn);
    }).detach();
}

void Tracksew::Run::cancel() {
    bool exporting = false;
    {
        std::lock_guard lock(mutex_);
        cancelRequested_ = true;
        exporting = started_;
    }
    // Done after the lock is released, because an exporter that reported its end from within this
    // call would reach exportEnded(), which takes the same mutex.
    if (exporting) {
        exporter_->cancelExport();
    }
}

void Tracksew::Run::removePreviousOutput() {
    // A file that was not there is no error; other failures are logged and the export goes ahead.
    if (::unlink(outputPath_.c_str()) != 0 && errno != ENOENT) {
        log_("The previous \"" + outputPath_ + "\" could not be removed: " + std::strerror(errno) +
             ".");
    }
}

void Tracksew::Run::exportEnded() {
    std::optional<TracksewResult> outcome;
    switch (exporter_->status()) {
        case media::ExportStatus::completed:
            log_("success");
            outcome.emplace(std::filesystem::path(outputPath_));
            break;
        case media::ExportStatus::failed:
            log_("failed");
            outcome = exportFailure(TracksewMergeError::exportFailed, exporter_->error());
            break;
        case media::ExportStatus::cancelled:
            log_("cancelled");
            outcome = exportFailure(TracksewMergeError::exportCancelled, exporter_->error());
            break;
        case media::ExportStatus::waiting:
            log_("waiting...");
            break;
        case media::ExportStatus::exporting:
            break;
        case media::ExportStatus::unknown:
            log_("unknown");
            break;
    }
    if (!outcome) {
        // An export that ended without finishing still owes the caller an outcome.
        outcome = exportFailure(TracksewMergeError::exportFailed, exporter_->error());
    }
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    ended_.notify_all();
}

void Tracksew::Run::watch(std::shared_ptr<tracksew::ExportLane::Turn> turn) {
    float reported = 0.0f;
    std::unique_lock lock(mutex_);
    // The wait gives false after an interval without an outcome. The predicate is tested before
    // sleeping, so an outcome stored while the lock was released for a callback is not missed.
    while (!ended_.wait_for(lock, kProgressInterval, [&] { return outcome_.has_value(); })) {
        float fractionDone = exporter_->progress();
        // Progress only moves forward: readings of 0.2, 0.2 and 0.35 post 0.2 and 0.35.
        if (fractionDone > reported) {
            reported = fractionDone;
            lock.unlock();  // the executor may run the callback right here
            postProgress(reported);
            lock.lock();
        }
    }
    TracksewResult outcome = std::move(*outcome_);
    lock.unlock();
    // A success gets a closing 1.0 if the last reading fell short; a failed or cancelled run does
    // not.
    if (outcome.isSuccess() && reported < 1.0f) {
        postProgress(1.0f);
    }
    postOutcome(std::move(outcome), std::move(turn));
}

void Tracksew::Run::postProgress(float fractionDone) {
    if (progress_) {
        executor_([progress = progress_, fractionDone] { progress(fractionDone); });
    }
}

void Tracksew::Run::postOutcome(TracksewResult result,
                                std::shared_ptr<tracksew::ExportLane::Turn> turn) {
    // The turn ends when the task is done with (run, or dropped by the executor).
    executor_([completion = completion_, result = std::move(result), turn = std::move(turn)] {
        if (completion) {
            completion(result);
        }
    });
}
