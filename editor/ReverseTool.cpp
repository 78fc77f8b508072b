// The reverse tool: one tap plays the current clip backwards, picture and sound, into a new
// clip that becomes the current one. There is no panel; the overlay covers the run.

#include "editor/VideoEditController.h"
#include "operations/ReverseClip.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QDebug>

namespace velora::editor {
namespace {

// The tool bar changes this long after the tap, with the overlay already up.
constexpr int toolBarDelayMs = 100;

}  // namespace

void VideoEditController::reverseBtnAction(QWidget* sender) {
    if (player) {
        player->pause();
    }
    // Reverse works on the current clip: an open panel closes unapplied, with its preview.
    closePanelWithoutApplying();
    ui::ProgressOverlay& overlay = services_.overlay;
    overlay.resetDefaultStyle();
    overlay.resetDefaultAnimationType();
    overlay.resetDefaultMaskType();
    overlay.show(QStringLiteral("Reversing Video..."));
    const int senderTag = ui::tagOf(sender);
    ui::runAfter(toolBarDelayMs, this, [this, senderTag] {
        selectTool(reverseBtn, senderTag);
        removePlayerViewSubviews();  // empty until the new clip is installed
        reverseCurrentClip();
    });
}

void VideoEditController::reverseCurrentClip() {
    QPointer<VideoEditController> self(this);
    ReverseClipTask::start(
        currentURL.toLocalFile().toStdString(),
        [self](const std::optional<media::MediaError>& error,
               const std::optional<std::string>& url) {
            if (url) {
                const QUrl reversed = QUrl::fromLocalFile(QString::fromStdString(*url));
                ui::runOnMain(self, [self, reversed] { self->installClip(reversed); });
                return;
            }
            const QString reason =
                error ? QString::fromStdString(error->localizedDescription) : QString();
            ui::runOnMain(self, [self, reason] { self->reverseFailed(reason); });
        });
}

void VideoEditController::reverseFailed(const QString& reason) {
    services_.overlay.dismiss();
    showCurrentClip(StartPlayback::no);
    qWarning().noquote() << "Reverse failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The clip could not be reversed.")
                               : QStringLiteral("The clip could not be reversed: %1").arg(reason));
}

}  // namespace velora::editor
