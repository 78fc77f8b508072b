/*
 * Filters the window's drag and drop events and lets the screen on top decide what a dropped file
 * does. The event's URLs are cut down to local paths, and open() goes on only with exactly one.
 * Over the home screen that path goes straight to its openEditor; over an editor it is checked
 * here first, then the user is asked if edits are unsaved, and only then is the editor closed and
 * the path passed to the home screen. Both kinds of message share message_, so a new one removes
 * the one before.
 */
#include "app/DropOpener.h"

#include "app/HomeViewController.h"
#include "editing/ProjectFile.h"
#include "editor/ClipCheck.h"
#include "editor/VideoEditController.h"
#include "ui/Alert.h"
#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace velora::app {
namespace {

const QString refusalTitle = QStringLiteral("Can't open this clip");

}  // namespace

// URLs that are not local files are dropped silently. A drop of one file and one web link gives a
// list of one, which open() takes as a single video; a drop of links alone gives an empty list,
// which it answers with a message.
QStringList droppedFiles(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

DropOpener::DropOpener(ui::MainWindow& window) : QObject(&window), window_(window) {
    window.setAcceptDrops(true);
    // The filter sees the window's events before the window does. As the window's child, this
    // object is deleted with it.
    window.installEventFilter(this);
}

// Looked up at each use; null when there is no root screen or it is of another type.
HomeViewController* DropOpener::home() const {
    return dynamic_cast<HomeViewController*>(window_.rootViewController());
}

bool DropOpener::acceptsDropsNow() const {
    if (window_.progressOverlay().isShown() || home() == nullptr) {
        return false;
    }
    ui::ViewController* top = window_.topViewController();
    // The result or music screen on top fails both tests, even with an editor beneath it.
    return top == home() || dynamic_cast<editor::VideoEditController*>(top) != nullptr;
}

bool DropOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only the presence of URLs is tested while dragging. A web link is therefore accepted
            // here and gets its explanation from open() after the drop.
            if (drag->mimeData()->hasUrls() && acceptsDropsNow()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Asked again at the drop, since the progress overlay or another screen may have come
            // up after the last drag event.
            if (!acceptsDropsNow()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            open(droppedFiles(*drop->mimeData()));
            return true;
        }
        default:
            return false;
    }
}

void DropOpener::open(const QStringList& files) {
    if (files.isEmpty()) {
        say(refusalTitle, QStringLiteral("Only files on this computer can be opened. Save the "
                                         "video to a folder first, then drop it here."));
        return;
    }
    if (files.size() > 1) {
        say(QStringLiteral("One video at a time"),
            QStringLiteral("Velora edits one clip at a time, and %1 files were dropped. Drop a "
                           "single video.")
                .arg(files.size()));
        return;
    }
    const QString path = files.front();
    auto* editor = dynamic_cast<editor::VideoEditController*>(window_.topViewController());
    if (editor == nullptr) {
        // The path goes on unchecked because openEditor makes its own checks and shows its own
        // refusal.
        if (HomeViewController* screen = home()) {
            screen->openEditor(QUrl::fromLocalFile(path));
        }
        return;
    }
    // Refused before anything of the open editor is touched.
    if (editor::isProjectFile(path)) {
        std::string error;
        // A trial read: the list is thrown away and only success counts. The home screen reads the
        // project again when it opens it.
        if (!editing::readProject(path.toStdString(), &error)) {
            say(QStringLiteral("Can't open this project"), QString::fromStdString(error));
            return;
        }
    } else if (std::optional<QString> refusal = editor::clipRefusal(path)) {
        say(refusalTitle, *refusal);
        return;
    }
    if (!editor->hasUnsavedEdits()) {
        replaceEditorClip(path);
        return;
    }
    delete message_;
    message_ = new QMessageBox(&window_);
    message_->setAttribute(Qt::WA_DeleteOnClose);
    message_->setWindowModality(Qt::WindowModal);
    message_->setWindowTitle(QStringLiteral("Open another clip?"));
    message_->setText(QStringLiteral("Open another clip?"));
    message_->setInformativeText(
        QStringLiteral("The edits to this clip have not been saved and will be lost."));
    QPushButton* openButton =
        message_->addButton(QStringLiteral("Open New Clip"), QMessageBox::AcceptRole);
    message_->addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    message_->setDefaultButton(openButton);
    // The box does not block, so the answer comes later. The new clip is opened only if this same
    // editor still exists and is still on top by then; path is captured by value for the same
    // reason.
    QPointer<editor::VideoEditController> asked(editor);
    connect(message_, &QMessageBox::buttonClicked, this,
            [this, asked, openButton, path](QAbstractButton* button) {
                if (button == openButton && asked && window_.topViewController() == asked) {
                    replaceEditorClip(path);
                }
            });
    message_->open();
}

// Closes whatever is on top, so the caller must first have made sure that it is the editor.
void DropOpener::replaceEditorClip(const QString& path) {
    ui::ViewController* editor = window_.topViewController();
    // Found before the dismissal and held weakly, because the callback may run after this method
    // has returned.
    QPointer<HomeViewController> screen(home());
    editor->dismissViewController(false, [screen, path] {
        if (screen) {
            screen->openEditor(QUrl::fromLocalFile(path));
        }
    });
}

void DropOpener::say(const QString& title, const QString& text) {
    delete message_;
    message_ = ui::presentAlert(window_.topViewController(), title, text, QStringLiteral("OK"),
                                QMessageBox::AcceptRole);
}

}  // namespace velora::app
