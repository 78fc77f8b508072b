// The one road from an applied edit to the current clip: the edit checked and made the session's
// pending edit, the whole list rendered from the original into the tool's working file (or a
// render of that list kept from earlier in the session taken), the edit applied and the render
// made current. Undo, redo and a project's opening render their lists the same way.

#include "editing/EditingSession.h"
#include "editing/ListRender.h"
#include "editing/RenderCache.h"
#include "editor/VideoEditController.h"
#include "operations/RunningOperation.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"
#include "ui/MainQueue.h"

#include <QDebug>

#include <filesystem>

namespace velora::editor {
namespace {

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

}  // namespace

std::string VideoEditController::workingFileFor(const editing::EditList& list) const {
    if (list.edits.empty()) {
        return list.source;
    }
    switch (editing::editKind(list.edits.back())) {
        case editing::EditKind::speed:
        case editing::EditKind::curve:
            return workingfiles::speedVideo();
        case editing::EditKind::filter:
            return workingfiles::effectVideo(makeUuidString());
        case editing::EditKind::trim:
            return workingfiles::trimOutput();
        case editing::EditKind::reverse:
        case editing::EditKind::music:
            return workingfiles::newVideo();
    }
    return workingfiles::newVideo();
}

void VideoEditController::rememberRender(const editing::EditList& list, const std::string& path) {
    renders_->remember(list, path);
    sessionRenders_.insert(path);
}

std::optional<QUrl> VideoEditController::keptRender(const editing::EditList& list) const {
    if (list.edits.empty()) {
        // The original itself, never rendered (nor written over).
        std::error_code code;
        return std::filesystem::is_regular_file(list.source, code)
                   ? std::optional<QUrl>(fileUrl(list.source))
                   : std::nullopt;
    }
    // Not one a later render wrote over under the same working name, nor one removed.
    const std::optional<std::string> kept = renders_->find(list);
    return kept ? std::optional<QUrl>(fileUrl(*kept)) : std::nullopt;
}

void VideoEditController::renderList(const editing::EditList& list, const std::string& workingFile,
                                     std::shared_ptr<RunningOperation> running, ApplyEnd end) {
    if (const std::optional<QUrl> kept = keptRender(list)) {
        if (end.installed) {
            end.installed(*kept);
        }
        return;
    }
    QPointer<VideoEditController> self(this);
    // The working file's folder (Documents/SpeedVideo, Documents/output) is made when missing.
    // A failure ends the run as a render's does: after the overlay has shown.
    std::string folderError;
    if (!createDirectory(std::filesystem::path(workingFile).parent_path().string(), &folderError)) {
        ui::runOnMain(self, [end, reason = QString::fromStdString(folderError)] {
            if (end.failed) {
                end.failed(reason);
            }
        });
        return;
    }
    editing::ListRenderOptions options;
    options.outputPath = workingFile;
    options.running = running;
    editing::renderEditList(
        list,
        [self, list, running, end](const std::optional<media::MediaError>& error,
                                   const std::optional<std::string>& url) {
            const QUrl rendered = url ? fileUrl(*url) : QUrl();
            const QString reason =
                error ? QString::fromStdString(error->localizedDescription) : QString();
            ui::runOnMain(self, [self, list, rendered, reason, running, end] {
                if (self->operationCancelled(running, rendered)) {
                    if (end.cancelled) {
                        end.cancelled();
                    }
                } else if (rendered.isValid()) {
                    self->rememberRender(list, rendered.toLocalFile().toStdString());
                    if (end.installed) {
                        end.installed(rendered);
                    }
                } else if (end.failed) {
                    end.failed(reason);
                }
            });
        },
        options);
}

void VideoEditController::applyEdit(const editing::Edit& edit, const std::string& workingFile,
                                    std::shared_ptr<RunningOperation> running, ApplyEnd end) {
    QPointer<VideoEditController> self(this);
    std::string refusal;
    if (!session_ || !session_->setPending(edit, &refusal)) {
        ui::runOnMain(self, [end, reason = QString::fromStdString(refusal)] {
            if (end.failed) {
                end.failed(reason);
            }
        });
        return;
    }
    renderList(session_->listWithPending(), workingFile, std::move(running),
               {[self, end](const QUrl& rendered) {
                    self->session_->applyPending();
                    self->setCurrentClip(rendered);
                    if (end.installed) {
                        end.installed(rendered);
                    }
                },
                [self, end](const QString& reason) {
                    self->session_->dropPending();
                    if (end.failed) {
                        end.failed(reason);
                    }
                },
                [self, end] {
                    self->session_->dropPending();
                    if (end.cancelled) {
                        end.cancelled();
                    }
                }});
}

}  // namespace velora::editor
