// Save project: the session's edit list written as a project file (Ctrl+Shift+S, or the top bar's
// button beside Save), where the user chooses in a file dialog.

#include "editing/EditingSession.h"
#include "editing/ProjectFile.h"
#include "editor/VideoEditController.h"
#include "platform/services/PickerFolders.h"
#include "ui/Images.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace velora::editor {
namespace {

constexpr int projectButtonPx = 34;  // beside Save, in the top bar's trailing group
const QString projectSuffix = QStringLiteral("velora");

}  // namespace

void VideoEditController::addSaveProjectButton() {
    auto* trailing = saveBtn->parentWidget();
    auto* row = qobject_cast<QBoxLayout*>(trailing->layout());
    auto* button = new ui::ToolButton(trailing);
    button->setObjectName(QStringLiteral("saveProjectButton"));
    button->setImage(ui::ToolButton::State::Normal, ui::imageNamed(QStringLiteral("icon_save")));
    button->setFixedSize(projectButtonPx, projectButtonPx);
    button->setAccessibleName(tr("Save project"));
    button->setToolTip(tr("Save project: the edits, to open again later (Ctrl+Shift+S)"));
    connect(button, &ui::ToolButton::clicked, this, [this] { saveProjectAction(); });
    if (row != nullptr) {
        row->insertWidget(row->indexOf(saveBtn), button);
        row->setSpacing(4);
    }
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    shortcut->setContext(Qt::WindowShortcut);  // only while the editor is on show
    connect(shortcut, &QShortcut::activated, this, [this] { saveProjectAction(); });
}

void VideoEditController::saveProjectAction() {
    if (!session_ || services_.overlay.isShown() || projectDialog) {
        return;
    }
    pauseEveryPlayer();
    // Where the last project was saved; else beside the original, so that the project names it
    // by a relative path.
    const QFileInfo source(QString::fromStdString(session_->list().source));
    projectDialog = new QFileDialog(
        this, tr("Save project"),
        platform::pickerStartFolder(platform::Picker::projects, source.absolutePath()));
    projectDialog->setAttribute(Qt::WA_DeleteOnClose);
    projectDialog->setAcceptMode(QFileDialog::AcceptSave);
    projectDialog->setFileMode(QFileDialog::AnyFile);
    projectDialog->setNameFilter(tr("Velora project (*.velora)"));
    projectDialog->setDefaultSuffix(projectSuffix);
    projectDialog->selectFile(source.completeBaseName() + QStringLiteral(".") + projectSuffix);
    connect(projectDialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { saveProjectTo(path); });
    projectDialog->open();
}

bool VideoEditController::saveProjectTo(const QString& path) {
    std::string error;
    if (!session_ || !editing::writeProject(session_->list(), path.toStdString(), &error)) {
        showToast(tr("The project could not be saved: %1").arg(QString::fromStdString(error)));
        return false;
    }
    session_->markSaved();
    platform::rememberPickedFile(platform::Picker::projects, path);
    showToast(tr("Project saved as “%1”.").arg(QFileInfo(path).fileName()));
    return true;
}

}  // namespace velora::editor
