/*
 * Starts merges and hands out handles to cancel them. merge() plans the composition on the calling
 * thread, picks the output folder, sets up an exporter and queues a Run on the shared lane. A
 * failure on the way goes to the completion through the executor, and the handle returned is then
 * empty.
 */
#include "Tracksew/Tracksew.h"

#include <iostream>

#include "ExportLane.h"
#include "MergePlan.h"
#include "MergeRun.h"
#include "TemporaryDirectory.h"

namespace {

// The name is fixed, so merges that get the same folder write to the same path, and a later result
// replaces an earlier one.
constexpr const char* kMergedVideoName = "merged-video.mp4";

void logToStandardError(const std::string& line) {
    std::cerr << line + "\n" << std::flush;  // one write per line: threads do not interleave
}

}  // namespace

Tracksew::Tracksew() : Tracksew(TracksewMainQueue::executor()) {}

Tracksew::Tracksew(TracksewExecutor executor, LogSink log)
    : executor_(executor ? std::move(executor) : TracksewMainQueue::executor()),
      log_(log ? std::move(log) : LogSink(logToStandardError)) {}

Tracksew::MergeHandle Tracksew::merge(const Asset& video, const std::vector<Asset>& audios,
                                      Progress progress, Completion completion) const {
    // Moves the completion out, so it can be used once only; each caller returns right after.
    auto fail = [&](TracksewFailure failure) {
        executor_([completion = std::move(completion), failure = std::move(failure)] {
            if (completion) {
                completion(TracksewResult(failure));
            }
        });
        return MergeHandle();
    };
    std::variant<tracksew::MergePlan, TracksewFailure> planned =
        tracksew::planMerge(video, audios, log_);
    if (auto* failure = std::get_if<TracksewFailure>(&planned)) {
        return fail(std::move(*failure));
    }
    tracksew::MergePlan& plan = std::get<tracksew::MergePlan>(planned);

    std::string directory = tracksew::privateTemporaryDirectory();
    if (directory.empty()) {
        std::error_code code = make_error_code(TracksewMergeError::temporaryDirectoryUnavailable);
        return fail({code, code.message()});
    }
    std::shared_ptr<media::ExportSession> exporter =
        media::ExportSession::create(plan.composition, media::ExportPreset::highestQuality);
    if (!exporter) {
        std::error_code code = make_error_code(TracksewMergeError::exporterUnavailable);
        return fail({code, code.message()});
    }
    exporter->shouldOptimizeForNetworkUse = true;
    exporter->outputFileType = media::FileType::mpeg4;
    exporter->audioMix = std::move(plan.audioMix);
    // No time range: the result spans the whole composition, sound that outlasts the picture
    // included.

    auto run = std::make_shared<Run>(std::move(exporter), directory + kMergedVideoName,
                                     std::move(progress), std::move(completion), executor_, log_);
    // The queued task shares ownership of the run, which keeps it alive while it waits for its
    // turn.
    tracksew::ExportLane::shared().enqueue(
        [run](std::shared_ptr<tracksew::ExportLane::Turn> turn) { run->start(std::move(turn)); });
    return MergeHandle(run);
}

void Tracksew::MergeHandle::cancel() const {
    // Once the run is gone, or for an empty handle, this does nothing.
    if (std::shared_ptr<Run> run = run_.lock()) {
        run->cancel();
    }
}
