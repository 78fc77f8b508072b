/*
 * Builds the result screen and runs its load sequence: lay out the widgets, prepare the rating
 * popup, start the save, start playback, then arm a delayed toast. The save answers through a
 * callback that records the copy's path first and then lets saveFinished update the state, the
 * toast text, the path label and the folder button. That path and the save state decide what
 * sharing and showing in the folder act on. The toast and the more-apps button lie outside the
 * layouts, so an event filter places them again when their surroundings move or resize.
 */
#include "result/RateShareController.h"

#include "platform/mail/FeedbackMail.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "platform/services/FileNaming.h"
#include "platform/services/MovieFacts.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "result/ElidedPathLabel.h"
#include "result/ToastLabel.h"
#include "result/rating/RatingFlag.h"
#include "result/rating/ReviewRequester.h"
#include "ui/Animation.h"
#include "ui/CentredContent.h"
#include "ui/Images.h"
#include "ui/MainQueue.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace velora::result {
namespace {

Q_LOGGING_CATEGORY(logResult, "velora.result")

using platform::PhotoAuthorization;
using platform::PhotoLibraryError;
using ui::ToolButton;

// The base size of the more-apps button, which is 64 + 24 = 88 wide and 64 + 22 = 86 high; its
// strip takes the same 86 so that the button fills it from top to bottom.
constexpr int moreButtonSide = 64;
// The toast pill's inner margins (the theme's "toast" role).
constexpr int toastHorizontalPadding = 18;
constexpr int toastVerticalPadding = 9;

// What the toast says once the save has ended.
QString toastTextFor(const std::optional<PhotoLibraryError>& error, bool alreadySaved,
                     const QString& folder) {
    // No error covers two outcomes, a new copy and a movie the library already held; both name the
    // folder, since the file is there either way.
    if (!error) {
        return alreadySaved ? RateShareController::alreadySavedToastText(folder)
                            : RateShareController::savedToastText(folder);
    }
    // A refusal gets its own text pointing to Share, which still works then because sharedMovie()
    // falls back to the working file when there is no saved path.
    if (error->kind == PhotoLibraryError::Kind::AccessDenied) {
        return QStringLiteral(
            "Not saved: Velora isn't allowed to add videos to Photos. Use Share to save a copy.");
    }
    return QStringLiteral("Video not saved in Photos. ") + error->localizedDescription;
}

}  // namespace

QString RateShareController::savedToastText(const QString& folder) {
    return QStringLiteral("Video saved successfully in %1.").arg(platform::displayPath(folder));
}

QString RateShareController::alreadySavedToastText(const QString& folder) {
    return QStringLiteral("This video is already saved in %1.").arg(platform::displayPath(folder));
}

// The saved copy wins as soon as its path is known. Without it the result is the working file, or
// an empty URL when no movie was set, which callers detect with isLocalFile().
QUrl RateShareController::sharedMovie() const {
    if (!savedPath_.isEmpty()) {
        return QUrl::fromLocalFile(savedPath_);
    }
    return sharevideoURL.value_or(QUrl());
}

RateShareController::RateShareController(ResultServices services, QWidget* parent)
    : ViewController(parent), services_(std::move(services)) {
    // Made hidden and without a place in a layout; startPlayback moves it into the picture area
    // and shows it, so with no local movie it stays out of sight.
    playerController = new PlayerView(this);
    playerController->hide();
}

// Defined here rather than in the header because the unique_ptr members need the full types of
// RatingFlag and ReviewRequester, which the header only declares.
RateShareController::~RateShareController() = default;

void RateShareController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Has to come first: the later steps use playerView, toastLbl and the label and button that
    // saveFinished updates.
    buildScene();
    prepareRatingPopup();
    // The save may end after the screen is gone, so the callback holds a QPointer and does nothing
    // once the controller has been destroyed.
    saveVideoToPhotoLibrary(sharevideoURL.value_or(QUrl()),
                            [self = QPointer<RateShareController>(this)](
                                const std::optional<PhotoLibraryError>& error) {
                                if (self) {
                                    self->saveFinished(error);
                                }
                            });
    startPlayback(sharevideoURL.value_or(QUrl()), playerView);
    // A provisional text that saveFinished replaces with the real outcome. This relies on the
    // save's completion arriving after the load sequence; an earlier answer would be overwritten
    // here.
    toastLbl->setText(savedToastText(services_.photoLibrary.folder()));
    layoutToast();
    // The toast appears at the later of two events, the delay's end and the save's end. A save
    // that takes 200 ms is announced by this timer at 500 ms; one that takes 2000 ms finds
    // toastDue_ already set and is announced by saveFinished.
    ui::runAfter(toastDelayMs, this, [this] {
        toastDue_ = true;
        // The toast tells how the save ended, so one still running shows it when it ends.
        if (saveState_ != SaveState::Saving) {
            showSavedToast();
        }
    });
}

void RateShareController::prepareRatingPopup() {
    const QString settingsFile = services_.settings.filePath();
    // The flag and the requester are created before the prompt, which is given references to both,
    // and they work on the same settings file.
    ratingFlag_ = std::make_unique<rating::RatingFlag>(settingsFile);
    // The lambda captures the opener itself by reference, not this controller, so it depends on
    // the opener outliving the screen, as ResultServices demands.
    reviewRequester_ = std::make_unique<rating::ReviewRequester>(
        settingsFile, services_.settings.reviewPageURL(),
        [&opener = services_.urlOpener](const QUrl& page) { return opener.openWebPage(page); });
    ratingPrompt_ = std::make_unique<rating::RatingPrompt>(
        rating::RatingServices{
            .ratingFlag = *ratingFlag_,
            .reviewRequester = *reviewRequester_,
            .ratingServiceURL = services_.settings.ratingServiceURL(),
            .bundleDisplayName = platform::infoString(services_.infoDictionary,
                                                      platform::InfoKey::CFBundleDisplayName),
            .network = services_.ratingNetwork},
        this, [this] {
            // The controller is passed twice because it plays two roles, the screen the mail
            // belongs to and the delegate told when the composer closes.
            platform::presentFeedbackMail(
                *this, *this,
                {services_.infoDictionary, services_.device, services_.settings.feedbackAddress(),
                 services_.urlOpener});
        });
    ratingPrompt_->prepareRatingPopup();
}

void RateShareController::mailComposeControllerDidFinishWithResult(
    platform::MailComposeViewController& /*controller*/, platform::MailComposeResult /*result*/) {
    // The result is ignored on purpose: a cancelled mail counts as finished just like a sent one.
    ratingPrompt_->feedbackMailFinished();
    dismissViewController(true);
}

void RateShareController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The offset is cleared before the layout call that reads it, so the button is back at the
    // centre each time the screen appears.
    moreBtnHorizontalConstraint = 0;
    layoutMoreButton();
}

void RateShareController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // There is no player when the movie was not a local file. Pausing comes before the reset
    // because the player view was handed the same shared pointer, so dropping this reference alone
    // need not stop playback.
    if (avplayer) {
        avplayer->pause();
        avplayer.reset();
    }
}

void RateShareController::buildScene() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto* stage = new QWidget(this);
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(14, 4, 14, 0);
    playerView = new QWidget(stage);
    playerView->setObjectName(QStringLiteral("playerView"));
    playerView->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget so that the black, rounded background is not inherited by
    // the player controls placed inside it.
    playerView->setStyleSheet(
        QStringLiteral("#playerView { background: black; border-radius: 18px; }"));
    // startPlayback adds the player view through container->layout() without a null check, so this
    // layout must exist before playback starts.
    auto* playerLayout = new QVBoxLayout(playerView);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->addWidget(playerView, 1);
    movieFacts_ = new QLabel(stage);
    movieFacts_->setAlignment(Qt::AlignCenter);
    movieFacts_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; padding-top: 10px;")
                                   .arg(ui::theme::secondaryText.name()));
    if (sharevideoURL && sharevideoURL->isLocalFile()) {
        movieFacts_->setText(platform::describeMovie(sharevideoURL->toLocalFile()));
    }
    stageLayout->addWidget(movieFacts_);
    savedLocationLbl = new ElidedPathLabel(stage);
    savedLocationLbl->setObjectName(QStringLiteral("savedLocationLbl"));
    savedLocationLbl->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; padding-top: 4px;")
                                        .arg(ui::theme::secondaryText.name()));
    // Stays hidden until saveFinished has a path to show; the folder button below follows the same
    // rule.
    savedLocationLbl->hide();
    stageLayout->addWidget(savedLocationLbl);
    column->addWidget(stage, 1);
    column->addWidget(buildActions());

    // A direct child of the screen that joins no layout, so it can float over the picture;
    // layoutToast gives it its size and position.
    toastLbl = new ToastLabel(this);
    toastLbl->setObjectName(QStringLiteral("toastLbl"));
    // Reports the picture area's moves and resizes to eventFilter, which keeps the toast in place
    // over it.
    playerView->installEventFilter(this);
}

QWidget* RateShareController::buildTopBar() {
    auto* bar = new QWidget(this);
    // 56 less the 6 above and below leaves 44, exactly the back button's height.
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    backBtn = new ToolButton(bar);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    backBtn->setImage(ToolButton::State::Normal, ui::imageNamed(QStringLiteral("icon_back")));
    backBtn->setFixedSize(44, 44);
    backBtn->setToolTip(QStringLiteral("Back to the editor"));
    connect(backBtn, &ToolButton::clicked, this, [this] { backClick(backBtn); });
    auto* title = new QLabel(QStringLiteral("Your Video"), bar);
    title->setProperty("role", "title");
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(backBtn);
    row->addWidget(title, 1);
    row->addSpacing(44);  // balances the back button so the title sits centred
    return bar;
}

QWidget* RateShareController::buildActions() {
    auto* actions = new QWidget(this);
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(24, 14, 24, 18);
    column->setSpacing(10);
    // Show in folder beside Share; it shows once the movie is saved.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    showInFolderBtn = new QPushButton(QStringLiteral("Show in folder"), actions);
    showInFolderBtn->setObjectName(QStringLiteral("showInFolderBtn"));
    showInFolderBtn->setProperty("role", "secondary");
    showInFolderBtn->setIcon(ui::imageNamed(QStringLiteral("icon_folder")));
    showInFolderBtn->setIconSize({20, 20});
    showInFolderBtn->setCursor(Qt::PointingHandCursor);
    showInFolderBtn->hide();
    connect(showInFolderBtn, &QPushButton::clicked, this,
            [this] { showInFolderClick(showInFolderBtn); });
    shareBtn = new QPushButton(QStringLiteral("Share"), actions);
    shareBtn->setObjectName(QStringLiteral("shareBtn"));
    shareBtn->setProperty("role", "primary");
    shareBtn->setIcon(ui::imageNamed(QStringLiteral("icon_share")));
    shareBtn->setIconSize({20, 20});
    shareBtn->setCursor(Qt::PointingHandCursor);
    connect(shareBtn, &QPushButton::clicked, this, [this] { shareClick(shareBtn); });
    row->addWidget(showInFolderBtn, 1);
    row->addWidget(shareBtn, 1);
    column->addLayout(row);

    // The more-apps button sits centred plus moreBtnHorizontalConstraint, so it is placed by
    // hand inside its own strip.
    moreArea_ = new QWidget(actions);
    moreArea_->setFixedHeight(moreButtonSide + 22);
    moreBtn = new ToolButton(moreArea_);
    moreBtn->setObjectName(QStringLiteral("moreBtn"));
    // moreclick checks this tag before it opens the publisher's page; without it a click would
    // only change the button's look.
    moreBtn->setTag(moreAppsTag);
    moreBtn->setImage(ToolButton::State::Normal, ui::imageNamed(QStringLiteral("ic_more")));
    moreBtn->setImage(ToolButton::State::Selected, ui::imageNamed(QStringLiteral("ic_more1")));
    moreBtn->setTitleColor(ToolButton::State::Normal, ui::theme::secondaryText);
    moreBtn->setTitleColor(ToolButton::State::Selected, ui::theme::highlight);
    moreBtn->setText(QStringLiteral("More Apps"));
    moreBtn->resize(moreButtonSide + 24, moreButtonSide + 22);
    moreBtn->setCursor(Qt::PointingHandCursor);
    connect(moreBtn, &ToolButton::clicked, this, [this] { moreclick(moreBtn); });
    moreArea_->installEventFilter(this);
    column->addWidget(moreArea_);
    ui::keepContentCentred(actions);
    return actions;
}

// Only reacts to the geometry changes and then passes the event on to the base class, so the
// watched widgets still handle it themselves.
bool RateShareController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        if (watched == moreArea_) {
            layoutMoreButton();
        } else if (watched == playerView) {
            layoutToast();
        }
    }
    return ViewController::eventFilter(watched, event);
}

void RateShareController::layoutMoreButton() {
    if (!moreBtn || !moreArea_) {
        return;
    }
    // Dividing by 2.0 keeps the half pixel until the offset is added. A strip 401 wide with the 88
    // wide button gives 156.5, which qRound turns into 157 at offset 0.
    const qreal centredX = (moreArea_->width() - moreBtn->width()) / 2.0;
    moreBtn->move(qRound(centredX + moreBtnHorizontalConstraint), 0);
}

void RateShareController::layoutToast() {
    if (!toastLbl || !playerView) {
        return;
    }
    // A pill over the lower part of the picture, above the player's controls: as wide as its
    // text on one line, wrapping when that is wider than the picture allows.
    toastLbl->ensurePolished();
    // The picture area is nested in the stage widget while the toast is a child of the screen, so
    // its rectangle is converted to the screen's coordinates first.
    const QRect stage(playerView->mapTo(this, QPoint(0, 0)), playerView->size());
    // Leaves at least 20 on each side and never exceeds 330: a picture 390 wide allows 330, one
    // 300 wide allows 260.
    const int widest = std::min(stage.width() - 40, 330);
    // The text's width plus both paddings and 2 spare pixels, so a 200 wide text needs 200 + 36 +
    // 2 = 238. The label is polished beforehand so that the metrics are those of its styled font.
    const int oneLine = toastLbl->fontMetrics().horizontalAdvance(toastLbl->text()) +
                        2 * toastHorizontalPadding + 2;
    // The lower bound of 0 matters before the first layout, when a picture narrower than 40 would
    // make the width negative.
    const int width = std::max(0, std::min(widest, oneLine));
    // Measures the wrapped text in the width left inside the padding, 238 - 38 = 200 in the
    // example above, so the height grows with the number of lines.
    const int textHeight = toastLbl->fontMetrics()
                               .boundingRect(QRect(0, 0, width - 2 * toastHorizontalPadding - 2, 0),
                                             Qt::AlignCenter | Qt::TextWordWrap, toastLbl->text())
                               .height();
    toastLbl->setFixedSize(width, textHeight + 2 * toastVerticalPadding + 2);
    toastLbl->move(stage.center().x() - width / 2, stage.bottom() - 84 - toastLbl->height());
    toastLbl->raise();
}

void RateShareController::backClick(QObject*) {
    dismissViewController(true);
}

void RateShareController::shareClick(QObject*) {
    // shareSheet_ is a QPointer that clears itself when the sheet is deleted, so a second click is
    // ignored while one exists. An empty URL is not a local file and also ends here.
    if (shareSheet_ || !sharedMovie().isLocalFile()) {
        return;
    }
    if (saveState_ == SaveState::Saving) {
        // Until the save ends, the sheet could only act on the working file, which the next
        // edit overwrites.
        showToastMessage(QStringLiteral("Saving the video… Share is ready once it is saved."));
        return;
    }
    // By now the save has ended, so the sheet gets the library's copy, or the working file if the
    // save failed or was refused.
    shareSheet_ = new platform::ShareSheet(
        sharedMovie(), {&services_.urlOpener, services_.chooseSaveLocation}, this);
    shareSheet_->setCompletionWithItemsHandler(
        [this](const platform::ShareSheet::Outcome& outcome) {
            if (!outcome.message.isEmpty()) {
                showToastMessage(outcome.message);
            }
        });
    shareSheet_->present(true);
}

void RateShareController::showInFolderClick(QObject* /*sender*/) {
    if (savedPath_.isEmpty()) {
        return;
    }
    // The message names the folder rather than the file, so the user can open it by hand.
    if (!services_.urlOpener.showInFolder(savedPath_)) {
        showToastMessage(QStringLiteral("No file manager could show the folder %1.")
                             .arg(platform::displayPath(QFileInfo(savedPath_).absolutePath())));
    }
}

void RateShareController::moreclick(QWidget* sender) {
    moreBtn->setSelected(true);
    if (ui::tagOf(sender) == moreAppsTag) {
        // The opener refuses (and logs) anything but a valid https page.
        services_.urlOpener.openWebPage(services_.settings.developerPageURL());
    }
}

void RateShareController::saveVideoToPhotoLibrary(const QUrl& url, SaveCompletion completion) {
    switch (services_.photoLibrary.authorizationStatus()) {
        case PhotoAuthorization::NotDetermined: {
            // The permission question can stay open longer than the screen; if the screen has gone
            // by then, nothing is saved and the completion is not called.
            QPointer<RateShareController> self(this);
            services_.photoLibrary.requestAuthorization(
                window(), [self, url, completion = std::move(completion)](PhotoAuthorization) {
                    // The answer is not needed: the library itself refuses when access was
                    // denied, and that refusal is reported like any other.
                    if (self) {
                        self->addVideoToPhotoLibrary(url, completion);
                    }
                });
            return;
        }
        case PhotoAuthorization::Authorized:
            addVideoToPhotoLibrary(url, std::move(completion));
            return;
        case PhotoAuthorization::Denied:
            qCInfo(logResult) << "photo library access denied; the video is not saved";
            // Later, as every save completion comes: the load sequence finishes first.
            if (completion) {
                ui::runOnMain(QPointer<RateShareController>(this), [completion] {
                    completion(PhotoLibraryError{
                        PhotoLibraryError::Kind::AccessDenied,
                        QStringLiteral("Velora is not allowed to add videos to Photos.")});
                });
            }
            return;
    }
}

void RateShareController::addVideoToPhotoLibrary(const QUrl& url, SaveCompletion completion) {
    // A URL that is not a local file is handed over as an empty path, and the library's answer to
    // it comes back through the same callback.
    services_.photoLibrary.addVideo(
        url.isLocalFile() ? url.toLocalFile() : QString(),
        [self = QPointer<RateShareController>(this), completion = std::move(completion)](
            bool, const QString& savedPath, const std::optional<PhotoLibraryError>& error,
            bool alreadySaved) {
            // The error is logged even if the screen has gone, while the path and the flag are
            // stored only if it is still there.
            if (error) {
                qCWarning(logResult).noquote() << error->localizedDescription;
            } else if (self) {
                self->savedPath_ = savedPath;
                self->wasAlreadySaved_ = alreadySaved;
            }
            // Called after the members are set, because saveFinished reads savedPath_ and
            // wasAlreadySaved_ to choose its text and show the label.
            if (completion) {
                completion(error);
            }
        });
}

// Leaves the Saving state, which is what unlocks Share and lets the delayed toast appear; a
// refusal is kept apart from other failures.
void RateShareController::saveFinished(const std::optional<PhotoLibraryError>& error) {
    if (!error) {
        saveState_ = SaveState::Saved;
    } else if (error->kind == PhotoLibraryError::Kind::AccessDenied) {
        saveState_ = SaveState::NotAllowed;
    } else {
        saveState_ = SaveState::Failed;
    }
    toastLbl->setText(toastTextFor(error, wasAlreadySaved_, services_.photoLibrary.folder()));
    layoutToast();
    // Success without a path is possible as far as this check goes, and then the label and the
    // folder button stay hidden, having nothing to point to.
    const bool saved = !error && !savedPath_.isEmpty();
    if (saved) {
        savedLocationLbl->setPath(QStringLiteral("Saved to "), savedPath_);
    }
    savedLocationLbl->setVisible(saved);
    showInFolderBtn->setVisible(saved);
    // The delay has already passed without showing the toast, so it is shown now; otherwise the
    // timer will do it.
    if (toastDue_) {
        showSavedToast();
    }
}

void RateShareController::startPlayback(const QUrl& url, QWidget* container) {
    if (!url.isLocalFile() || container == nullptr) {
        return;
    }
    // The player is shared between this controller, which pauses it on leaving, and the view that
    // displays it.
    avplayer = std::make_shared<Player>(url.toLocalFile());
    playerController->setPlayer(avplayer);
    // The view joins the container's layout, which keeps its frame on the container's bounds.
    playerController->setParent(container);
    container->layout()->addWidget(playerController);
    playerController->setGeometry(container->rect());
    // Lets the container's black background with its rounded corners show around the picture.
    playerController->setBackgroundColor(Qt::transparent);
    playerController->setShowsPlaybackControls(true);
    playerController->show();
    avplayer->play();
}

void RateShareController::showSavedToast() {
    toastLbl->setAlpha(1.0);
    // Starts from the full alpha set above: 1000 ms of hold, then a 3000 ms fade, so the toast is
    // gone after 4000 ms.
    ui::animateProperty(toastLbl, "alpha", 0.0, {toastFadeMs, toastHoldMs, QEasingCurve::OutQuad});
}

void RateShareController::showToastMessage(const QString& text) {
    // The text is set before the layout, which measures it; the other order would size the pill
    // for the previous message.
    toastLbl->setText(text);
    layoutToast();
    showSavedToast();
}

}  // namespace velora::result
