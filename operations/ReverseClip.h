#pragma once
// The reverse tool's whole run on a clip: without sound, the reversed picture (a QuickTime
// movie, temporary "outputvideo.mp4"); with sound, the sound extracted ("out.m4a"), reversed
// ("reverse.m4a"), the picture reversed, and both joined into Documents/newVideo.mp4 (MPEG-4).
// start() returns at once; the work runs on a thread of its own and the completion runs once,
// on that thread. progress(), cancel() and the rest may be called from any thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/ExportSession.h"
#include "operations/ReverseSettings.h"
#include "operations/RunningOperation.h"

namespace velora {

// (nothing, the new clip) on success; (the reason, nothing) on failure, when no working file
// is left half-written and the clip itself is untouched.
using ReverseClipCompletion = std::function<void(const std::optional<media::MediaError>& error,
                                                 const std::optional<std::string>& url)>;

struct ReverseClipOptions {
    ReverseSettings settings;
    // Where the result goes; empty: the working file the run's kind writes (see above).
    std::string outputPath;
    // Follows and cancels the run (see RunningOperation); may be empty. Every run removes the
    // intermediates it wrote when it ends, whether it succeeded, failed or was cancelled.
    std::shared_ptr<RunningOperation> running;
};

class ReverseClipTask : public std::enable_shared_from_this<ReverseClipTask> {
  public:
    static std::shared_ptr<ReverseClipTask> start(std::string sourceURL,
                                                  ReverseClipCompletion completion,
                                                  ReverseClipOptions options = {});

    float progress() const { return progress_.load(); }
    bool isFinished() const;
    // Ends the run as soon as it can; the completion then receives a `cancelled` error.
    void cancel();
    // Blocks until the completion has run (for command-line tools and tests).
    void waitUntilFinished();
    // What the run held and wrote; complete once finished.
    ReverseStatistics statistics() const;

  private:
    ReverseClipTask(std::string sourceURL, ReverseClipCompletion completion,
                    ReverseClipOptions options);
    void run();
    // The chain; gives the new clip or the reason it failed.
    std::optional<std::string> reverse(media::MediaError& error);
    std::optional<std::string> reversePicture(const std::shared_ptr<const media::Asset>& asset,
                                              const std::string& output, double from, double span,
                                              media::MediaError& error);
    std::optional<std::string> extractSound(const std::shared_ptr<const media::Asset>& asset,
                                            media::MediaError& error);
    // Runs an export to its end (cancellable through cancel()); its error, if any.
    std::optional<media::MediaError> runExport(const std::shared_ptr<media::ExportSession>& session,
                                               double from, double span);
    // Removes an old working file, unless it is the clip being reversed.
    void clearWorkingFile(const std::string& path);
    // After a run: the working files it wrote, but for `result`.
    void removeIntermediates(const std::optional<std::string>& result);
    ReverseControl controlFor(double from, double span);

    std::string sourceURL_;
    ReverseClipCompletion completion_;
    ReverseClipOptions options_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    bool finished_ = false;
    std::shared_ptr<media::ExportSession> export_;
    ReverseStatistics statistics_;
};

}  // namespace velora
