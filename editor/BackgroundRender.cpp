#include "editor/BackgroundRender.h"

#include "editing/ListRender.h"
#include "editing/RenderCache.h"
#include "operations/RunningOperation.h"
#include "operations/WorkingFiles.h"
#include "ui/MainQueue.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <filesystem>

namespace velora::editor {
namespace {

std::atomic<int> threadsRunning{0};

constexpr int progressPollMs = 100;

}  // namespace

BackgroundRender::BackgroundRender(editing::RenderCache& cache, Ends ends, QObject* parent)
    : QObject(parent), cache_(cache), ends_(std::move(ends)), poll_(new QTimer(this)) {
    poll_->setInterval(progressPollMs);
    connect(poll_, &QTimer::timeout, this, [this] { emit progressChanged(progress()); });
}

BackgroundRender::~BackgroundRender() {
    if (running_) {
        running_->cancel();
    }
}

int BackgroundRender::threadsUnderWay() {
    return threadsRunning.load();
}

bool BackgroundRender::isBusy() const {
    return inFlight_.has_value();
}

std::optional<editing::EditList> BackgroundRender::target() const {
    if (waiting_) {
        return waiting_->list;
    }
    if (inFlight_ && !running_->isCancelled()) {
        return inFlight_->list;
    }
    return std::nullopt;
}

float BackgroundRender::progress() const {
    return inFlight_ && !waiting_ && !running_->isCancelled() ? running_->progress() : 0.0f;
}

std::optional<std::string> BackgroundRender::keptRender(const editing::EditList& list) const {
    if (list.edits.empty()) {
        // The original itself, never rendered (nor written over).
        std::error_code code;
        return std::filesystem::is_regular_file(list.source, code)
                   ? std::optional<std::string>(list.source)
                   : std::nullopt;
    }
    // Not one a later render wrote over under the same working name, nor one removed.
    return cache_.find(list);
}

bool BackgroundRender::start(const editing::EditList& list, const std::string& workingFile) {
    if (!inFlight_) {
        return takeOrLaunch(Job{list, workingFile});
    }
    if (inFlight_->list == list && !running_->isCancelled()) {
        waiting_.reset();  // the render under way is the one wanted
        return false;
    }
    running_->cancel();
    waiting_.reset();
    // A kept render the cancelled one cannot write over is taken at once; one at the path the
    // cancelled render writes waits for its end (it may still finish whole there).
    const std::optional<std::string> kept = keptRender(list);
    if (kept && !isSameFile(*kept, inFlight_->workingFile)) {
        if (ends_.rendered) {
            ends_.rendered(list, *kept);
        }
        return true;
    }
    waiting_ = Job{list, workingFile};
    return false;
}

bool BackgroundRender::takeOrLaunch(Job job) {
    if (const std::optional<std::string> kept = keptRender(job.list)) {
        if (ends_.rendered) {
            ends_.rendered(job.list, *kept);
        }
        return true;
    }
    launch(std::move(job));
    return false;
}

void BackgroundRender::cancel(std::function<void()> stopped) {
    waiting_.reset();
    if (!inFlight_) {
        if (stopped) {
            stopped();
        }
        return;
    }
    running_->cancel();
    if (stopped) {
        whenStopped_.push_back(std::move(stopped));
    }
}

void BackgroundRender::launch(Job job) {
    auto running = std::make_shared<RunningOperation>();
    inFlight_ = job;
    running_ = running;
    if (!poll_->isActive()) {  // busy from here until becameIdle
        poll_->start();
        emit busyChanged(true);
    }
    QPointer<BackgroundRender> self(this);
    std::string folderError;
    if (!createDirectory(std::filesystem::path(job.workingFile).parent_path().string(),
                         &folderError)) {
        // Ends as a render's failure does: later, on the GUI thread.
        ui::runOnMain(self, [self, job, running, reason = QString::fromStdString(folderError)] {
            self->finish(job, running, std::nullopt, reason);
        });
        return;
    }
    editing::ListRenderOptions options;
    options.outputPath = job.workingFile;
    options.running = running;
    ++threadsRunning;
    editing::renderEditList(
        job.list,
        [self, job, running](const std::optional<media::MediaError>& error,
                             const std::optional<std::string>& url) {
            const QString reason =
                error ? QString::fromStdString(error->localizedDescription) : QString();
            ui::runOnMain(self, [self, job, running, url, reason] {
                self->finish(job, running, url, reason);
            });
            // Last: whatever the render wrote is final (its temporaries gone) by now.
            --threadsRunning;
        },
        options);
}

void BackgroundRender::finish(const Job& job, const std::shared_ptr<RunningOperation>& running,
                              const std::optional<std::string>& rendered, const QString& reason) {
    inFlight_.reset();
    running_.reset();
    // A render that ended whole, even as it was cancelled, is the render of its list: kept for
    // undo and redo rather than thrown away.
    if (rendered) {
        cache_.remember(job.list, *rendered);
        if (ends_.rendered) {
            ends_.rendered(job.list, *rendered);
        }
    } else if (!running->isCancelled() && ends_.failed) {
        ends_.failed(job.list, reason);
    }
    if (waiting_ && !inFlight_) {
        Job next = std::move(*waiting_);
        waiting_.reset();
        takeOrLaunch(std::move(next));
    }
    if (!inFlight_) {
        becameIdle();
    }
}

void BackgroundRender::becameIdle() {
    poll_->stop();
    emit progressChanged(0.0f);
    emit busyChanged(false);
    std::vector<std::function<void()>> stopped;
    stopped.swap(whenStopped_);
    for (const std::function<void()>& then : stopped) {
        then();
    }
}

}  // namespace velora::editor
