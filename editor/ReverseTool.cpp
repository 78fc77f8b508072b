// The reverse tool: one tap plays the current clip backwards, picture and sound, into a new
// clip that becomes the current one. There is no panel; the overlay covers the run.

#include "editor/VideoEditController.h"
#include "operations/WorkingFiles.h"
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
    const std::shared_ptr<RunningOperation> running =
        startOperation(QStringLiteral("Reversing Video..."));
    const int senderTag = ui::tagOf(sender);
    ui::runAfter(toolBarDelayMs, this, [this, senderTag, running] {
        selectTool(reverseBtn, senderTag);
        removePlayerViewSubviews();  // empty until the new clip is installed
        reverseCurrentClip(running);
    });
}

void VideoEditController::reverseCurrentClip(std::shared_ptr<RunningOperation> running) {
    QPointer<VideoEditController> self(this);
    applyEdit(editing::ReverseEdit{}, workingfiles::newVideo(), std::move(running),
              {[self](const QUrl& reversed) { self->installClip(reversed); },
               [self](const QString& reason) { self->reverseFailed(reason); },
               [self] {
                   // Finished all the same: its intermediates go with it.
                   for (const std::string& made :
                        {workingfiles::extractedSound(), workingfiles::reversedSound(),
                         workingfiles::reversedPicture()}) {
                       self->removeUnlessCurrent(QUrl::fromLocalFile(QString::fromStdString(made)));
                   }
                   self->showCurrentClip(StartPlayback::no);
                   self->showCancelled();
               }});
}

void VideoEditController::reverseFailed(const QString& reason) {
    services_.overlay.dismiss();
    showCurrentClip(StartPlayback::no);
    qWarning().noquote() << "Reverse failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The clip could not be reversed.")
                               : QStringLiteral("The clip could not be reversed: %1").arg(reason));
}

}  // namespace velora::editor
