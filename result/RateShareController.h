#pragma once
// The result screen: the last screen of an edit. It copies the movie it is given into the photo
// library, plays it, confirms with a toast, shows where the copy was saved with a way to it in the
// file manager, and offers sharing, the publisher's other apps, the rating popup with its feedback
// mail, and the way back to the editor. GUI thread only.

#include "platform/mail/BundleInfo.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/ShareSheet.h"
#include "result/rating/RatingPrompt.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Player;
class PlayerView;
class QLabel;
class QPushButton;

namespace velora::platform {
class Settings;
class UrlOpener;
}  // namespace velora::platform

namespace velora::rating {
class RatingFlag;
class ReviewRequester;
}  // namespace velora::rating

namespace velora::ui {
class ToolButton;
}

namespace velora::result {

class ElidedPathLabel;
class ToastLabel;

// The services the screen works with; all must outlive it.
struct ResultServices {
    platform::Settings& settings;
    platform::PhotoLibrary& photoLibrary;
    platform::UrlOpener& urlOpener;
    platform::ShareServices::SaveLocationChooser chooseSaveLocation;  // empty: a file dialog
    // How the rating popup reaches its service (the real network unless a test says otherwise).
    rating::RatingNetwork ratingNetwork = {};
    // What the feedback mail describes: the application and this machine.
    platform::InfoDictionary infoDictionary = platform::mainBundleInfoDictionary();
    platform::DeviceInfo device = platform::DeviceInfo::current();
};

class RateShareController : public ui::ViewController,
                            public platform::MailComposeViewControllerDelegate {
    Q_OBJECT

  public:
    // The tag of the more-apps button.
    static constexpr int moreAppsTag = 800;
    // The toast after saving ("Video saved successfully in ~/Videos/Velora."), naming the photo
    // library's folder so that the user knows where to look; and the delay from load to showing it.
    static QString savedToastText(const QString& folder);
    // The toast when the library held this very movie already: a second save adds no copy.
    static QString alreadySavedToastText(const QString& folder);
    static constexpr int toastDelayMs = 500;
    static constexpr int toastHoldMs = 1000;
    static constexpr int toastFadeMs = 3000;

    using SaveCompletion = std::function<void(const std::optional<platform::PhotoLibraryError>&)>;

    // The movie the share sheet acts on: the photo library's copy once saved; the working file
    // itself only where it could not be saved (then the sheet's save is the way to keep it).
    QUrl sharedMovie() const;

    // Where the save of `sharevideoURL` stands.
    enum class SaveState { Saving, Saved, NotAllowed, Failed };

    explicit RateShareController(ResultServices services, QWidget* parent = nullptr);
    ~RateShareController() override;

    // Outlets.
    QPointer<QWidget> playerView;  // holds the player's view
    QPointer<ToastLabel> toastLbl;
    // Horizontal offset of the more-apps button from the centre, in points.
    qreal moreBtnHorizontalConstraint = 0;

    // Set by the presenter before the screen loads: the movie, and true.
    std::optional<QUrl> sharevideoURL;
    bool isVideo = false;

    // The player of the movie: made on load, released when the screen disappears.
    std::shared_ptr<Player> avplayer;
    // The player view with its controls: made with the screen, lives as long as it.
    PlayerView* playerController = nullptr;

    // The scene's buttons.
    QPointer<ui::ToolButton> backBtn;
    QPointer<QPushButton> shareBtn;
    QPointer<ui::ToolButton> moreBtn;
    // Where the saved copy is, shortened, once the save has ended well; and the button beside
    // Share that shows it in the file manager.
    QPointer<ElidedPathLabel> savedLocationLbl;
    QPointer<QPushButton> showInFolderBtn;

    // Actions.
    void backClick(QObject* sender);
    void shareClick(QObject* sender);
    void moreclick(QWidget* sender);
    // Shows the saved copy selected in the desktop's file manager, or opens its folder.
    void showInFolderClick(QObject* sender);

    // Asks for the photo library's authorisation when it was never given, then adds the movie.
    // `completion` gets the error, or nothing once the movie is in the library; when access is
    // denied nothing is saved and it gets an AccessDenied error.
    void saveVideoToPhotoLibrary(const QUrl& url, SaveCompletion completion);
    // Adds the movie to the library; errors also go to the log as one line. The copy's path is
    // kept for savedPath().
    void addVideoToPhotoLibrary(const QUrl& url, SaveCompletion completion);
    void startPlayback(const QUrl& url, QWidget* container);
    // Shows the toast at full alpha, holds it, then fades it out.
    void showSavedToast();

    // The rating popup (rateView) with its actions: rateToolAction, cancelRatingPopup,
    // suggestionClick, showRatingPopup, hideRatingPopup; made at load.
    rating::RatingPrompt* ratingPrompt() const { return ratingPrompt_.get(); }

    // The feedback mail's composer closed, whatever the result: "isRate" is set for good, then
    // the composer is dismissed.
    void mailComposeControllerDidFinishWithResult(platform::MailComposeViewController& controller,
                                                  platform::MailComposeResult result) override;

    SaveState saveState() const { return saveState_; }
    // The photo library's copy of the movie; empty until it is saved.
    QString savedPath() const { return savedPath_; }
    // The share sheet while it is open.
    platform::ShareSheet* shareSheet() const { return shareSheet_; }

  protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The rating popup's preparation: reading "isRate", hiding the popup, the reachability test
    // and the rating-service request, which answers later.
    void prepareRatingPopup();

    void buildScene();
    QWidget* buildTopBar();
    QWidget* buildActions();
    void layoutMoreButton();
    void layoutToast();
    void saveFinished(const std::optional<platform::PhotoLibraryError>& error);
    void showToastMessage(const QString& text);

    ResultServices services_;
    QPointer<QWidget> moreArea_;
    QPointer<QLabel> movieFacts_;
    QPointer<platform::ShareSheet> shareSheet_;
    SaveState saveState_ = SaveState::Saving;
    QString savedPath_;
    bool wasAlreadySaved_ = false;
    bool toastDue_ = false;  // the load's toast delay has passed
    // In this order, so that the prompt goes before what it refers to.
    std::unique_ptr<rating::RatingFlag> ratingFlag_;
    std::unique_ptr<rating::ReviewRequester> reviewRequester_;
    std::unique_ptr<rating::RatingPrompt> ratingPrompt_;
};

}  // namespace velora::result
