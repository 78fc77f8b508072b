/*
 * Holds back the closing of the editor's window until the user has answered and running work has
 * stopped. The event filter refuses the first close and picks a question or a silent stop; the
 * paths that go on to quit meet in closeWindow, which sets closeAllowed_ and closes the window
 * again, and this time the filter lets the event through. Leaving without closing the window goes
 * through leaveAfterAsking, which shares the question about edits. The questions do not block:
 * their answers arrive by signal.
 */
#include "editor/LeaveGuard.h"

#include "editor/BackgroundRender.h"
#include "editor/VideoEditController.h"
#include "ui/ProgressOverlay.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

namespace velora::editor {
namespace {

QMessageBox* makeQuestion(QWidget* parent, const QString& title, const QString& text) {
    auto* box = new QMessageBox(parent);
    // The box deletes itself once answered, which also clears the QPointer question_. The editor
    // as parent deletes it if it is still open then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(text);
    return box;
}

}  // namespace

LeaveGuard::LeaveGuard(VideoEditController& editor)
    : QObject(&editor), editor_(editor), window_(editor.window()) {
    // The window is looked up just once, so the editor must already be in it when the guard is
    // made.
    if (window_) {
        window_->installEventFilter(this);
    }
}

void LeaveGuard::leaveAfterAsking(std::function<void()> leave) {
    if (!editor_.hasUnsavedEdits()) {
        leave();
        return;
    }
    askAboutEdits(std::move(leave));
}

void LeaveGuard::askAboutEdits(std::function<void()> leave) {
    // One question at a time: asking again removes the old box, and the action waiting on it is
    // dropped unrun.
    delete question_;
    question_ = makeQuestion(&editor_, tr("Save your edits?"),
                             tr("The edits to this clip have not been saved. Save the clip, or "
                                "discard the edits."));
    QPushButton* save = question_->addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = question_->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question_->addButton(tr("Cancel"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("leaveSave"));
    discard->setObjectName(QStringLiteral("leaveDiscard"));
    cancel->setObjectName(QStringLiteral("leaveCancel"));
    question_->setDefaultButton(save);
    question_->setEscapeButton(cancel);
    QPointer<VideoEditController> editor(&editor_);
    connect(question_, &QMessageBox::buttonClicked, this,
            [editor, save, discard, leave = std::move(leave)](QAbstractButton* chosen) {
                if (!editor) {
                    return;
                }
                if (chosen == save) {
                    // What save hands over is the current clip, not a panel's un-applied result.
                    editor->closePanelWithoutApplying();
                    // Saving does not run leave, so the window stays open and a close held back by
                    // this question has to be asked for again.
                    editor->save(editor->saveBtn);
                } else if (chosen == discard) {
                    leave();
                }
            });
    question_->open();
}

void LeaveGuard::askAboutRunningWork() {
    delete question_;
    const QString lost = editor_.hasUnsavedEdits()
                             ? tr(" and the edits that have not been saved are lost")
                             : QString();
    question_ =
        makeQuestion(&editor_, tr("Stop and quit?"),
                     tr("Velora is still working on the clip. Quitting stops it%1.").arg(lost));
    QPushButton* quit = question_->addButton(tr("Stop and Quit"), QMessageBox::DestructiveRole);
    QPushButton* keep = question_->addButton(tr("Keep Working"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("leaveQuit"));
    keep->setObjectName(QStringLiteral("leaveKeepWorking"));
    // Both Enter and Escape keep the work going; quitting takes a deliberate choice.
    question_->setDefaultButton(keep);
    question_->setEscapeButton(keep);
    connect(question_, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton* chosen) {
        if (chosen == quit) {
            closeWindowWhenWorkHasEnded();
        }
    });
    question_->open();
}

void LeaveGuard::closeWindow() {
    // A render behind the screen stops first: the process may end with the window, and a render
    // cut off there would leave its unfinished file behind.
    editor_.stopRendering([self = QPointer<LeaveGuard>(this)] {
        if (self) {
            // Set before close(), which sends its event through eventFilter at once; without the
            // flag the filter would hold the window back again.
            self->closeAllowed_ = true;
            if (self->window_) {
                self->window_->close();
            }
        }
    });
}

void LeaveGuard::closeWindowWhenWorkHasEnded() {
    ui::ProgressOverlay& overlay = editor_.services().overlay;
    auto close = [this] { closeWindow(); };
    // The work may have ended while the question was open, so the overlay's state is read after
    // the cancel: only work that is shown and really cancelling is waited for.
    overlay.cancel();
    if (!overlay.isShown() || !overlay.isCancelling()) {
        close();  // ended already, or work that cannot be stopped
        return;
    }
    // The work removes what it had made as it ends; the window goes after that.
    auto* once = new QObject(this);
    // The helper object limits the connection to one use: deleting it disconnects the lambda, so a
    // later run of the overlay cannot close the window. deleteLater is needed because the lambda
    // is still running at that point.
    connect(&overlay, &ui::ProgressOverlay::shownChanged, once, [once, close](bool shown) {
        if (!shown) {
            once->deleteLater();
            close();
        }
    });
}

bool LeaveGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close || closeAllowed_) {
        return false;
    }
    // The order matters: the question about running work also mentions unsaved edits, so it comes
    // first and covers both. A background render alone loses no edits and is stopped without a
    // question.
    if (editor_.services().overlay.isShown()) {
        askAboutRunningWork();
    } else if (editor_.hasUnsavedEdits()) {
        // Discarding goes through closeWindow rather than closing directly, as a background render
        // may be busy too.
        askAboutEdits([this] { closeWindow(); });
    } else if (editor_.backgroundRender().isBusy()) {
        closeWindow();
    } else {
        return false;
    }
    // Returning true only keeps the event from the window. A close event starts out accepted, so
    // without ignore() Qt would still close the window.
    event->ignore();
    return true;
}

}  // namespace velora::editor
