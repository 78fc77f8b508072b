#include "editor/VideoEditController.h"

#include "editing/EditingSession.h"
#include "editing/RenderCache.h"
#include "editing/SessionRecovery.h"
#include "editor/BackgroundRender.h"
#include "editor/EditorKeys.h"
#include "editor/EditorLayout.h"
#include "editor/LeaveGuard.h"
#include "editor/RenderIndicator.h"
#include "editor/Toast.h"
#include "ui/BottomConstraint.h"
#include "ui/CentredContent.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScreenRegistry.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "controls/RangeSlider.h"

namespace velora::editor {

VideoEditController::VideoEditController(EditorServices services, QWidget* parent)
    : ui::ViewController(parent),
      speedScrollView(new QScrollArea(this)),
      vcPlayer(services.preview.makeViewController()),
      filterScrollView(new QScrollArea(this)),
      services_(services),
      renders_(std::make_unique<editing::RenderCache>()) {
    backgroundRender_ = std::make_unique<BackgroundRender>(
        *renders_,
        BackgroundRender::Ends{[this](const editing::EditList& list, const std::string& path) {
                                   listRendered(list, path);
                               },
                               [this](const editing::EditList& list, const QString& reason) {
                                   listRenderFailed(list, reason);
                               }});
    // Both strips wait, hidden, until their panels lay them in.
    speedScrollView->hide();
    filterScrollView->hide();
}

VideoEditController::~VideoEditController() = default;  // the autosave goes: a clean close

void VideoEditController::viewDidLoad() {
    buildLayout();
    buildUnappliedMark();
    trimView->hide();
    makeCurrent(selectedUrl);
    refreshPreview(currentURL, AddPreviewView::yes, StartPlayback::no);
    // Playback starts once the screen has loaded, whichever player is current by then.
    ui::runOnMain(QPointer<VideoEditController>(this), [this] {
        if (player) {
            player->play();
        }
    });
    // The first entry of the filter catalogue; the filter panel is built after the speed panel.
    strSelectedEffect = QStringLiteral("None");
    buildSpeedPanel();
    setUpFilterPanel();
    musicToolView->hide();
    new EditorKeys(*this);
    new RenderIndicator(saveBtn, *backgroundRender_);
    leaveGuard_ = new LeaveGuard(*this);
    addSaveProjectButton();
    startSession();
}

void VideoEditController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Whatever covers the editor or takes its place plays alone: nothing of the editor goes on
    // sounding under it.
    pauseEveryPlayer();
    // vcPlayer keeps its player: the preview goes on showing the paused clip.
    player.reset();
}

void VideoEditController::refreshPreview(const QUrl& clip, AddPreviewView addView,
                                         StartPlayback start) {
    showPlayer(services_.preview.makePlayer(clip), addView, start);
}

bool VideoEditController::refreshListPreview(const editing::EditList& list, AddPreviewView addView,
                                             StartPlayback start) {
    QString error;
    std::shared_ptr<PreviewPlayer> listPlayer = services_.preview.makeListPlayer(list, &error);
    if (!listPlayer) {
        qWarning().noquote() << "The list cannot be played live:" << error;
        return false;
    }
    showPlayer(std::move(listPlayer), addView, start);
    return true;
}

void VideoEditController::showPlayer(std::shared_ptr<PreviewPlayer> shown, AddPreviewView addView,
                                     StartPlayback start) {
    // The player it replaces goes silent, whoever still holds it.
    if (const std::shared_ptr<PreviewPlayer> replaced = vcPlayer->player()) {
        replaced->pause();
    }
    player = std::move(shown);
    vcPlayer->setPlayer(player);
    QWidget* view = vcPlayer->view();
    view->setGeometry(playerView->rect());
    vcPlayer->setBackgroundColor(Qt::black);  // letter-boxed on black, as players are
    vcPlayer->setVideoGravity(VideoGravity::resizeAspect);
    vcPlayer->setShowsPlaybackControls(true);
    if (addView == AddPreviewView::yes) {
        view->setParent(playerView);
        view->setGeometry(playerView->rect());
        view->show();
    }
    if (start == StartPlayback::yes) {
        player->play();
    }
}

void VideoEditController::removePlayerViewSubviews() {
    QWidget* preview = vcPlayer->view();
    // findChildren returns its own list, so detaching a child inside the loop does not disturb the
    // iteration. Once detached, the preview returns only through refreshPreview with
    // AddPreviewView::yes.
    for (QWidget* child : playerView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == preview) {
            child->setParent(nullptr);  // hides it; vcPlayer still owns it
        } else {
            child->deleteLater();
        }
    }
}

// An empty value leaves that panel where it is, and a constraint not yet built is skipped. The
// speed tool's row gives -80 and 300: the speed panel slides in and the filter panel out. The
// music row gives neither.
void VideoEditController::animatePanels(std::optional<double> speedConstant,
                                        std::optional<double> filterConstant) {
    if (speedConstant && speedViewBottomConstraint) {
        speedViewBottomConstraint->animateConstant(*speedConstant);
    }
    if (filterConstant && filterViewBottomConstraint) {
        filterViewBottomConstraint->animateConstant(*filterConstant);
    }
}

void VideoEditController::save(QWidget* /*sender*/) {
    musicToolView->hide();
    // What is handed over is the render of the list as it stands: waited for when it is still
    // being made.
    whenListRendered(tr("Finishing your edits..."), [this] { handOverCurrentClip(); });
}

void VideoEditController::handOverCurrentClip() {
    std::unique_ptr<ui::ViewController> result =
        services_.screens.instantiateViewControllerWithIdentifier(
            ui::ScreenId::RateShareController);
    if (!result || !services_.handOverToResult ||
        !services_.handOverToResult(*result, currentURL)) {
        qWarning("The result screen is missing or does not take a video.");
        showToast(QStringLiteral("Saving is not available in this build of Velora."));
        return;
    }
    if (presentViewController(result.release(), true) && session_) {
        session_->markSaved();
    }
}

void VideoEditController::backBtn(QWidget* /*sender*/) {
    leaveGuard_->leaveAfterAsking([self = QPointer<VideoEditController>(this)] {
        if (self) {
            self->dismissViewController(true);
        }
    });
}

bool VideoEditController::hasUnsavedEdits() const {
    return session_ && session_->hasUnsavedChanges();
}

void VideoEditController::tapOnvideoPlayerViewWithTap(QWidget* /*tapped*/) {
    if (!playerTrim) {
        return;  // the trim panel is closed
    }
    if (isPlaying) {
        playerTrim->play();
    } else {
        playerTrim->pause();
    }
    isPlaying = !isPlaying;
}

void VideoEditController::showToast(const QString& message) {
    toast_->showMessage(message);
}

bool VideoEditController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == playerView && event->type() == QEvent::Resize) {
        QWidget* preview = vcPlayer->view();
        // A detached preview is left alone, since playerView's rectangle means nothing outside it.
        if (preview->parentWidget() == playerView) {
            preview->setGeometry(playerView->rect());
        }
        // geometry() rather than rect(): the trim panel is not a child of playerView but lies over
        // it.
        trimView->setGeometry(playerView->geometry());
        placeUnappliedMark();
    }
    return ui::ViewController::eventFilter(watched, event);
}

void VideoEditController::resizeEvent(QResizeEvent* event) {
    ui::ViewController::resizeEvent(event);
    // A resize can arrive before the music tool is built.
    if (musicToolView) {
        // Over the music tool, at the right of the tool bar's centred content.
        const QSize size = musicToolView->size();
        // The centred content has equal margins: at width 1000 with its left at 300, it ends at
        // 700, and a tool 200 wide goes to x = 492.
        const int contentRight = width() - ui::centredContentLeft(width());
        musicToolView->move(contentRight - size.width() - 8,
                            height() - layout::toolBarHeightPx - size.height() - 6);
    }
}

}  // namespace velora::editor
