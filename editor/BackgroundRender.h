#pragma once
// The render of the editor's applied list that runs behind the screen: at most one in flight,
// from the original into the tool's working file, a render of the same list kept from earlier
// taken instead; a new list cancels the render in flight and starts once that one has ended, so
// two renders never write the same working file at once. Its ends and progress come back on the
// GUI thread. GUI thread only.

#include "editing/Edit.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace velora {
class RunningOperation;
}

namespace velora::editing {
class RenderCache;
}

namespace velora::editor {

class BackgroundRender : public QObject {
    Q_OBJECT

  public:
    struct Ends {
        // `path` holds the whole render of `list`: one just made (also one that ended whole as
        // it was cancelled), or a kept one. It is remembered in the cache before this runs.
        std::function<void(const editing::EditList& list, const std::string& path)> rendered;
        // The render of `list` failed; nothing of it is left.
        std::function<void(const editing::EditList& list, const QString& reason)> failed;
    };

    BackgroundRender(editing::RenderCache& cache, Ends ends, QObject* parent = nullptr);
    // Cancels the render in flight; its thread removes what it had begun as it ends.
    ~BackgroundRender() override;

    // Makes the render of `list` in `workingFile` (its folder made when missing). A kept render
    // of the list is taken at once, when nothing is in flight: `ends.rendered` has run when this
    // returns true. A render of another list in flight is cancelled, and this one starts once it
    // has ended; a render of this very list in flight simply goes on.
    bool start(const editing::EditList& list, const std::string& workingFile);
    // Stops the render in flight and forgets the one waiting; `stopped` runs on the GUI thread
    // once the render's thread has ended (at once when none runs).
    void cancel(std::function<void()> stopped = {});
    // A render in flight, or one waiting for a cancelled one to end.
    bool isBusy() const;
    // The list the render under way (or the one waiting) makes.
    std::optional<editing::EditList> target() const;
    // How far the render of target() has got, 0..1 (0 while it waits).
    float progress() const;
    // A render of `list` still on disk as it was made: the original itself for no edit.
    std::optional<std::string> keptRender(const editing::EditList& list) const;

    // Renders of any editor whose threads have not ended yet (what they leave is final then).
    static int threadsUnderWay();

  signals:
    void busyChanged(bool busy);
    // Ten times a second while busy.
    void progressChanged(float progress);

  private:
    struct Job {
        editing::EditList list;
        std::string workingFile;
    };
    void launch(Job job);
    void finish(const Job& job, const std::shared_ptr<RunningOperation>& running,
                const std::optional<std::string>& rendered, const QString& reason);
    // The job waiting, from its kept render or a new render; true when it was taken at once.
    bool takeOrLaunch(Job job);
    void becameIdle();

    editing::RenderCache& cache_;
    Ends ends_;
    std::optional<Job> inFlight_;
    std::shared_ptr<RunningOperation> running_;
    std::optional<Job> waiting_;
    std::vector<std::function<void()>> whenStopped_;
    QTimer* poll_;
};

}  // namespace velora::editor
