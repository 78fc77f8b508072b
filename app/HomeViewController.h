#pragma once
// Velora's first screen: record a clip with the camera, pick one from the Videos folder, open a
// project, write to the publisher, or visit the publisher's page. A recorded or picked movie, or
// a project's clip with its edits, opens in a new editor presented over this screen, which lives
// for the whole run; at start-up it offers back an edit a crash left unsaved. GUI thread only.

#include "app/HomeServices.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/media-input/ImagePickerController.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <string>

class QMessageBox;
class QPushButton;

namespace velora::ui {
class BottomConstraint;
class ToolButton;
}  // namespace velora::ui

namespace velora::app {

class ImageView;

class HomeViewController : public ui::ViewController,
                           public platform::ImagePickerControllerDelegate,
                           public platform::MailComposeViewControllerDelegate {
    Q_OBJECT

  public:
    // The more-apps button's tag.
    static constexpr int moreAppsTag = 800;
    // The screen-size table: from this view height (points) up, the tall background and distance.
    static constexpr int tallScreenHeight = 812;

    explicit HomeViewController(HomeServices services, QWidget* parent = nullptr);
    ~HomeViewController() override;

    // Outlets, made in viewDidLoad.
    QPointer<ui::ToolButton> moreAppsBtn;  // preBtn:, images set on every appearance
    QPointer<ImageView> firstPageBG;
    QPointer<ui::BottomConstraint> bottomConstofbutton;  // the buttons' distance from the bottom
    QPointer<QPushButton> recordButton;
    QPointer<QPushButton> libraryButton;
    QPointer<QPushButton> projectButton;  // "Open a project"
    QPointer<ui::ToolButton> mailButton;
    QPointer<QMessageBox> refusalAlert;  // why a picked item could not be opened
    QPointer<QMessageBox> restoreOffer;  // "Restore your last edit?"
    // The one picker for the camera and the library, reconfigured before each use.
    platform::ImagePickerController* const videoPicker;

    void recordBtn(QWidget* sender);
    void videoFromLib(QWidget* sender);
    // The project button: the file dialog on projects.
    void projectFromLib(QWidget* sender);
    // Ctrl+O: the file dialog on videos and projects alike.
    void openFromLib(QWidget* sender);
    void mailBtn(QWidget* sender);
    void preBtn(QWidget* sender);

    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::ImagePickerController& picker, const platform::MediaInfo& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
    void mailComposeControllerDidFinishWithResult(platform::MailComposeViewController& controller,
                                                  platform::MailComposeResult result) override;

    // A new editor, with its own session, on `clip` (a pick, a drop); a clip it cannot edit is
    // refused with `refusalAlert`. A project file opens as openProject does.
    void openEditor(const QUrl& clip);
    // A new editor on the project's clip with its edits applied; a project that cannot be read
    // gets its one message in `refusalAlert` and opens nothing. False when refused.
    bool openProject(const QString& path);

    // Offers back the newest edit list a session left when Velora ended without closing it
    // (SessionRecovery): Restore opens the editor on it, Discard removes it (and offers the next
    // one, if another crash left one), Later keeps it for the next start. False when there is
    // nothing to offer.
    bool offerRestore();

  protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* buildButtons();
    // The background and the buttons' distance for the view's height.
    void applyScreenSize();
    void refuse(const QString& title, const QString& reason);
    void restore(const std::string& recoveryPath);
    void presentPicker(const QStringList& mediaTypes);

    HomeServices services_;
};

}  // namespace velora::app
