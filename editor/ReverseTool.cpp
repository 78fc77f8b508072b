// The reverse tool: one tap applies the list played backwards, picture and sound; the preview
// plays it at once and its render (a new clip that becomes the current one) follows in the
// background. There is no panel.

#include "editor/VideoEditController.h"
#include "ui/MainQueue.h"
#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QDebug>

namespace velora::editor {
namespace {

// The tool bar changes this long after the tap, and the edit applies with it.
constexpr int toolBarDelayMs = 100;

}  // namespace

void VideoEditController::reverseBtnAction(QWidget* sender) {
    if (player) {
        player->pause();
    }
    // Reverse works on the applied list: an open panel closes unapplied, with its preview.
    closePanelWithoutApplying();
    const int senderTag = ui::tagOf(sender);
    ui::runAfter(toolBarDelayMs, this, [this, senderTag] {
        selectTool(reverseBtn, senderTag);
        reverseCurrentClip();
    });
}

void VideoEditController::reverseCurrentClip() {
    QString refusal;
    if (!applyInBackground(editing::ReverseEdit{}, AppliedPreview::play, &refusal)) {
        reverseFailed(refusal);
    }
}

void VideoEditController::reverseFailed(const QString& reason) {
    showCurrentClip(StartPlayback::no);
    qWarning().noquote() << "Reverse failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The clip could not be reversed.")
                               : QStringLiteral("The clip could not be reversed: %1").arg(reason));
}

}  // namespace velora::editor
