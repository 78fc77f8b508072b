#pragma once
// A long operation as its caller follows it: how far it has got and a way to stop it. Any thread.
//
// Every long operation (speed, filter, trim, reverse, music, and any added later) keeps one
// contract, so that the editor's progress overlay and velora-cli treat them all alike:
// - it takes a std::shared_ptr<RunningOperation> in its options (`running`; none: nobody
//   follows) and hands it each stage as the stage starts: an export with follow(session, from,
//   to), or work of its own with follow(progress, cancel, from, to) or setProgress();
// - after cancel() it ends as soon as it can, within a second, through its failure path (with a
//   media::MediaErrorCode::cancelled error where it reports errors), and leaves nothing of the run
//   behind: no result, no intermediate it made, no temporary file. Only a run that had already
//   finished when the cancel came has its result; the caller, which asked, discards it.
// A cancel may come at any moment, before the first stage or between two: a stage handed over
// after it is cancelled as it starts, and the operation checks isCancelled() before each stage.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "media/ExportSession.h"
#include "media/MediaError.h"

namespace velora {

class RunningOperation {
  public:
    // The caller's side.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    // 0..1 over the whole operation; never goes back.
    float progress() const;

    // The operation's side. `session` is the stage now running, covering `from`…`to` of the
    // whole; it is held weakly (its thread keeps it alive while it runs).
    void follow(const std::shared_ptr<media::ExportSession>& session, float from = 0.0f,
                float to = 1.0f);
    // A stage of the operation's own: its progress (0..1) and how to stop it. The functions are
    // kept until the next stage: capture what they reach weakly.
    void follow(std::function<float()> progress, std::function<void()> cancel, float from = 0.0f,
                float to = 1.0f);
    // Progress of the whole for work outside any stage.
    void setProgress(float fraction);

  private:
    mutable std::mutex mutex_;
    std::function<float()> stageProgress_;
    std::function<void()> stageCancel_;
    float from_ = 0.0f;
    float to_ = 1.0f;
    mutable float reported_ = 0.0f;
    std::atomic<bool> cancelled_{false};
};

// The error an operation ends with when it was cancelled.
media::MediaError operationCancelledError();

// Whether `running` (which may be empty) was cancelled.
inline bool wasCancelled(const std::shared_ptr<RunningOperation>& running) {
    return running && running->isCancelled();
}

}  // namespace velora
