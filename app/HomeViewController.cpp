/*
 * Builds the home screen and turns a pick, a drop or an abandoned session into an editor presented
 * over it. The buttons and Ctrl+O set up the one shared picker; its finish callback dismisses it
 * and calls openEditor, which sends projects to openProject and shows a refusal when the editor
 * gives one. offerRestore follows its own path, from the first abandoned session to restore() or,
 * after Discard, to the next session. viewDidLoad creates the widgets that applyScreenSize and
 * viewWillAppear use without a null check, so it has to run before them.
 */
#include "app/HomeViewController.h"

#include "app/ImageView.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"
#include "editor/ClipCheck.h"
#include "editor/WorkingFileSweeping.h"
#include "platform/mail/FeedbackMail.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "ui/Alert.h"
#include "ui/BottomConstraint.h"
#include "ui/CentredContent.h"
#include "ui/Images.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velora::app {
namespace {

// One row of the layout table: the artwork's image name and how far the buttons stand above the
// bottom edge.
struct ScreenSize {
    const char* background;
    qreal bottomDistance;
};

// The shape is tested before the height. A 1200x900 view gets the wide artwork although 900 is
// over the tall limit of 812; 400x812 gets the tall one with distance 60, and 400x811 the short
// one with distance 10. A square view does not count as wide.
ScreenSize screenSizeFor(QSize view) {
    // A desktop window wider than tall gets the artwork drawn for it: a phone's, cropped to the
    // window, lost its icon and name.
    if (view.width() > view.height()) {
        return {"firstpage-2560x1600", 10};
    }
    if (view.height() >= HomeViewController::tallScreenHeight) {
        return {"firstpage1284x2778", 60};
    }
    return {"firstpage-1242x2208", 10};
}

QPushButton* pillButton(const QString& title, const QString& icon, const char* role,
                        QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setProperty("role", role);
    button->setIcon(ui::imageNamed(icon));
    button->setIconSize(QSize(22, 22));
    button->setMinimumHeight(54);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// An icon button with its caption below.
QWidget* captionedIcon(ui::ToolButton* button, const QString& caption, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    button->setFixedSize(36, 36);
    auto* label = new QLabel(caption, cell);
    label->setProperty("role", "caption");
    label->setAlignment(Qt::AlignCenter);
    // The button was made with another parent. Adding it to this column makes cell its parent, so
    // icon and caption move and are deleted together.
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addWidget(label);
    return cell;
}

}  // namespace

// The picker exists from construction on, before the view is loaded, and is deleted with this
// screen as its child. The pointer is const, so every use shares the one object and changes only
// its properties.
HomeViewController::HomeViewController(HomeServices services, QWidget* parent)
    : ViewController(parent),
      videoPicker(new platform::ImagePickerController(services.mediaSources, this)),
      services_(std::move(services)) {}

HomeViewController::~HomeViewController() = default;

void HomeViewController::viewDidLoad() {
    firstPageBG = new ImageView(this);
    // Keeps the artwork beneath the buttons, which are its siblings.
    firstPageBG->lower();
    QWidget* buttons = buildButtons();
    buttons->setMaximumWidth(ui::phoneContentWidth);  // centred in a wide window
    // The 0 is only a start value; applyScreenSize below puts in 10 or 60.
    bottomConstofbutton =
        new ui::BottomConstraint(buttons, 0, ui::BottomConstraint::Direction::PositiveMovesUp);
    // Ctrl+O opens a clip or a project while the home screen is on show.
    auto* openFile = new QShortcut(QKeySequence::Open, this);
    // With the window as context the keys work whichever widget in it has the focus.
    openFile->setContext(Qt::WindowShortcut);
    connect(openFile, &QShortcut::activated, this, [this] { openFromLib(libraryButton); });
    // Has to come after the background and the constraint are made, since it uses both.
    applyScreenSize();
    // What renders of earlier runs left (a window closed during a render) goes at the start.
    editor::sweepWorkingFilesInBackground();
}

// Creates the button outlets and connects them. Each connection has this screen as its context, so
// it ends with the screen. The handlers receive their button as sender but do not use it.
QWidget* HomeViewController::buildButtons() {
    auto* group = new QWidget(this);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(28, 0, 28, 0);
    column->setSpacing(14);
    recordButton = pillButton(QStringLiteral("Record a clip"), QStringLiteral("icon_camera"),
                              "primary", group);
    libraryButton = pillButton(QStringLiteral("Choose from Videos"), QStringLiteral("icon_library"),
                               "secondary", group);
    projectButton = pillButton(QStringLiteral("Open a project"), QStringLiteral("icon_folder"),
                               "secondary", group);
    projectButton->setToolTip(QStringLiteral("Reopen edits saved with Save project (Ctrl+O)"));
    column->addWidget(recordButton);
    column->addWidget(libraryButton);
    column->addWidget(projectButton);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 10, 8, 0);
    mailButton = new ui::ToolButton(group);
    mailButton->setImage(ui::ToolButton::State::Normal,
                         ui::imageNamed(QStringLiteral("icon_mail")));
    mailButton->setToolTip(QStringLiteral("Write to us"));
    // Gets no image here; viewWillAppear sets both of its images.
    moreAppsBtn = new ui::ToolButton(group);
    moreAppsBtn->setTag(moreAppsTag);
    moreAppsBtn->setToolTip(QStringLiteral("More apps"));
    row->addWidget(captionedIcon(mailButton, QStringLiteral("Feedback"), group));
    row->addStretch(1);
    row->addWidget(captionedIcon(moreAppsBtn, QStringLiteral("More apps"), group));
    column->addLayout(row);
    // Measured once everything is in the column; taken earlier, the hint would leave out the rows
    // added later, and the fixed height would squeeze them.
    group->setFixedHeight(group->sizeHint().height());

    connect(recordButton, &QPushButton::clicked, this, [this] { recordBtn(recordButton); });
    connect(libraryButton, &QPushButton::clicked, this, [this] { videoFromLib(libraryButton); });
    connect(projectButton, &QPushButton::clicked, this, [this] { projectFromLib(projectButton); });
    connect(mailButton, &ui::ToolButton::clicked, this, [this] { mailBtn(mailButton); });
    connect(moreAppsBtn, &ui::ToolButton::clicked, this, [this] { preBtn(moreAppsBtn); });
    return group;
}

void HomeViewController::viewWillAppear(bool /*animated*/) {
    moreAppsBtn->setImage(ui::ToolButton::State::Normal, ui::imageNamed(QStringLiteral("ic_more")));
    moreAppsBtn->setImage(ui::ToolButton::State::Selected,
                          ui::imageNamed(QStringLiteral("ic_more1")));
}

// The table is applied when the view loads and again whenever the window changes the view's
// height: a phone's view never does, a desktop window may.
void HomeViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has made the background and the constraint, which
    // applyScreenSize would then use as null pointers.
    if (isViewLoaded()) {
        applyScreenSize();
    }
}

// Picks the table row for the current size and fits the background to the view. The picture and
// its geometry are set at every call, as the view may have changed size within the same row.
void HomeViewController::applyScreenSize() {
    const ScreenSize chosen = screenSizeFor(size());
    firstPageBG->setImage(ui::imageNamed(QString::fromLatin1(chosen.background)));
    firstPageBG->setGeometry(rect());
    // Rows can differ in artwork and share a distance: going from 1200x800 to 500x700 changes the
    // picture but leaves 10 in place, so the buttons' constraint is not touched.
    if (bottomConstofbutton->constant() != chosen.bottomDistance) {
        bottomConstofbutton->setConstant(chosen.bottomDistance);
    }
}

// Sets the source, types and quality again each time, because the picker may still hold the values
// of a library pick. Without this the camera button could open the file choice, or record at the
// high setting in place of medium.
void HomeViewController::recordBtn(QWidget* /*sender*/) {
    videoPicker->delegate = this;
    videoPicker->sourceType = platform::ImagePickerSourceType::camera;
    videoPicker->mediaTypes = {QString::fromLatin1(platform::kUTTypeMovie)};
    videoPicker->videoQuality = platform::ImagePickerQualityType::medium;
    videoPicker->cameraDevice = platform::ImagePickerCameraDevice::front;
    videoPicker->present(*this, true);
}

void HomeViewController::videoFromLib(QWidget* /*sender*/) {
    presentPicker({QString::fromLatin1(platform::kUTTypeMovie)});
}

void HomeViewController::projectFromLib(QWidget* /*sender*/) {
    presentPicker({QString::fromLatin1(platform::kVeloraProjectType)});
}

void HomeViewController::openFromLib(QWidget* /*sender*/) {
    presentPicker({QString::fromLatin1(platform::kUTTypeMovie),
                   QString::fromLatin1(platform::kVeloraProjectType)});
}

// Shared by the two library buttons and Ctrl+O, which differ only in the types they pass. It
// overwrites what recordBtn may have left in the picker, but not the camera device, which belongs
// to recording.
void HomeViewController::presentPicker(const QStringList& mediaTypes) {
    videoPicker->delegate = this;
    videoPicker->sourceType = platform::ImagePickerSourceType::photoLibrary;
    videoPicker->mediaTypes = mediaTypes;
    videoPicker->videoQuality = platform::ImagePickerQualityType::high;
    videoPicker->present(*this, true);
}

void HomeViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::ImagePickerController& picker, const platform::MediaInfo& info) {
    // Copied out because info is only a reference and the callback below may run after this method
    // has returned.
    const QUrl clip = info.mediaURL;
    QPointer<HomeViewController> self(this);
    // The editor is opened from the dismissal's callback, so that it is presented from this screen
    // and not while the picker is still up. The weak pointer covers the screen being deleted in
    // between.
    picker.dismiss(true, [self, clip] {
        if (self) {
            self->openEditor(clip);
        }
    });
}

void HomeViewController::imagePickerControllerDidCancel(platform::ImagePickerController& picker) {
    picker.dismiss(true);
}

// Never an editor without a clip it can edit.
void HomeViewController::openEditor(const QUrl& clip) {
    // An empty URL is not a local file either, so a pick that brings no address ends here too.
    if (!clip.isLocalFile()) {
        refuse(QStringLiteral("Can't open this clip"),
               QStringLiteral("The picked item is not a video file."));
        return;
    }
    // Projects are sorted out before the clip path, so that they are read as edit lists and
    // refused in their own words. openProject has already shown any refusal, so its result is not
    // needed here.
    if (editor::isProjectFile(clip.toLocalFile())) {
        openProject(clip.toLocalFile());
        return;
    }
    // An empty result means that the editor is up; a value is the reason it is not.
    if (const std::optional<QString> refusal =
            editor::presentEditor(*this, services_.screens, clip.toLocalFile(), true)) {
        refuse(QStringLiteral("Can't open this clip"), *refusal);
    }
}

bool HomeViewController::openProject(const QString& path) {
    if (const std::optional<QString> refusal =
            editor::presentProject(*this, services_.screens, path, true)) {
        refuse(QStringLiteral("Can't open this project"), *refusal);
        return false;
    }
    return true;
}

// Shows the offer without waiting for the answer. True means that a question is on screen, not
// that anything was restored; the choice arrives later through buttonClicked.
bool HomeViewController::offerRestore() {
    const std::vector<std::string> abandoned = editing::SessionRecovery::abandonedSessions();
    if (abandoned.empty()) {
        return false;
    }
    // One session is offered at a time, the first in the list; the others wait for a Discard or a
    // later start.
    const std::string path = abandoned.front();
    std::string error;
    // This read only words the offer and decides whether Restore can be chosen. The list is not
    // handed to restore(), which is given the path.
    const std::optional<editing::EditList> list = editing::readProject(path, &error);
    delete restoreOffer;
    restoreOffer = new QMessageBox(this);
    restoreOffer->setAttribute(Qt::WA_DeleteOnClose);
    restoreOffer->setWindowModality(Qt::WindowModal);
    restoreOffer->setWindowTitle(QStringLiteral("Restore your last edit?"));
    restoreOffer->setText(QStringLiteral("Restore your last edit?"));
    // Stays null when the session cannot be read; the offer then has only Discard and Later.
    QPushButton* restoreButton = nullptr;
    if (list) {
        const QString clip = QFileInfo(QString::fromStdString(list->source)).fileName();
        const int count = static_cast<int>(list->edits.size());
        // One edit gives "The edit you made", three give "The 3 edits you made".
        const QString made = count == 1 ? QStringLiteral("The edit you made")
                                        : QStringLiteral("The %1 edits you made").arg(count);
        // Both values go into a single arg() call, which fills the places in one pass. With two
        // calls in a row, a clip name containing %2 would itself be taken for a place to fill.
        restoreOffer->setInformativeText(
            QStringLiteral("Velora closed while you were editing \u201c%1\u201d. %2 can be "
                           "opened again.")
                .arg(clip, made));
        restoreButton = restoreOffer->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
        restoreOffer->setDefaultButton(restoreButton);
    } else {
        restoreOffer->setInformativeText(
            QStringLiteral("Velora closed while you were editing, but the edit cannot be opened "
                           "again now: %1")
                .arg(QString::fromStdString(error)));
    }
    QPushButton* discardButton =
        restoreOffer->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    // Closing the offer any other way keeps the edit for the next start.
    restoreOffer->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    // The path is captured by value, as the local list of sessions is gone by the time a button is
    // clicked. Later matches neither branch, so the session stays where it is.
    connect(restoreOffer, &QMessageBox::buttonClicked, this,
            [this, path, restoreButton, discardButton](QAbstractButton* button) {
                if (button == discardButton) {
                    // The session has to go before the next offer is made, or the same one could
                    // come up again. That next call is queued because offerRestore deletes
                    // restoreOffer, the very box whose signal is being handled here.
                    editing::SessionRecovery::discard(path);
                    // An older session left by another crash comes next.
                    QMetaObject::invokeMethod(this, &HomeViewController::offerRestore,
                                              Qt::QueuedConnection);
                } else if (button != nullptr && button == restoreButton) {
                    // The null test matters when there is no Restore button: a null button would
                    // otherwise equal restoreButton.
                    restore(path);
                }
            });
    restoreOffer->open();
    return true;
}

// Read again when chosen: the offer may have stood open while the files changed.
void HomeViewController::restore(const std::string& recoveryPath) {
    if (const std::optional<QString> refusal = editor::presentRecoveredEdits(
            *this, services_.screens, QString::fromStdString(recoveryPath), true)) {
        // Returns before the discard below, so a session that could not be opened is kept and can
        // be offered again.
        refuse(QStringLiteral("Can't restore the last edit"), *refusal);
        return;
    }
    // The new editor keeps its own autosave of the same list from now on.
    editing::SessionRecovery::discard(recoveryPath);
}

// A new refusal replaces one still open. If the user has closed the old alert and it was deleted,
// the QPointer is null and the delete does nothing.
void HomeViewController::refuse(const QString& title, const QString& reason) {
    delete refusalAlert;
    refusalAlert =
        ui::presentAlert(this, title, reason, QStringLiteral("OK"), QMessageBox::AcceptRole);
}

void HomeViewController::mailBtn(QWidget* /*sender*/) {
    // This screen is passed twice, as the presenter and as the delegate told when the mail is
    // finished.
    platform::presentFeedbackMail(*this, *this, services_.feedbackMail);
}

void HomeViewController::mailComposeControllerDidFinishWithResult(
    platform::MailComposeViewController& /*controller*/, platform::MailComposeResult /*result*/) {
    // The result is not looked at: whether the mail was sent, cancelled or failed, the screen is
    // dismissed in the same way.
    dismissViewController(true);
}

// The opener takes https pages only: an invalid or other address opens nothing.
void HomeViewController::preBtn(QWidget* /*sender*/) {
    // The address is read from the settings at each click, not kept from when the screen was made.
    services_.opener.openWebPage(services_.settings.developerPageURL());
}

}  // namespace velora::app
