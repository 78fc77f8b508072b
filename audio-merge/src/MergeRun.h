#pragma once
// One merge from the moment its plan is ready: waits for its turn on the export lane, exports,
// reports progress while the export runs and hands the outcome to the caller's executor. Lives
// until its outcome has been handed over. start() once (from the lane); cancel() from any thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ExportLane.h"
#include "Tracksew/Tracksew.h"
#include "media/ExportSession.h"

class __attribute__((visibility("hidden"))) Tracksew::Run
    : public std::enable_shared_from_this<Tracksew::Run> {
  public:
    Run(std::shared_ptr<media::ExportSession> exporter, std::string outputPath,
        Tracksew::Progress progress, Tracksew::Completion completion, TracksewExecutor executor,
        Tracksew::LogSink log);

    void start(std::shared_ptr<tracksew::ExportLane::Turn> turn);
    void cancel();

  private:
    void removePreviousOutput();
    // On the exporter's thread, once it has ended.
    void exportEnded();
    // On a thread of its own: progress while the export runs, then the outcome.
    void watch(std::shared_ptr<tracksew::ExportLane::Turn> turn);
    void postProgress(float fractionDone);
    void postOutcome(TracksewResult result, std::shared_ptr<tracksew::ExportLane::Turn> turn);

    std::shared_ptr<media::ExportSession> exporter_;
    std::string outputPath_;
    Tracksew::Progress progress_;
    Tracksew::Completion completion_;
    TracksewExecutor executor_;
    Tracksew::LogSink log_;

    std::mutex mutex_;
    std::condition_variable ended_;
    bool started_ = false;
    bool cancelRequested_ = false;
    std::optional<TracksewResult> outcome_;
};
