// The trim panel: opening it on the current clip (once it is the render of the list), the
// thumbnail strip and the range slider, the trim preview, cancel, and done: the chosen range
// applied to the list at once, its render into the trim working file following in the
// background.

#include "controls/RangeSlider.h"
#include "editing/EditingSession.h"
#include "editor/FrameStripView.h"
#include "editor/TrimRangeShade.h"
#include "editor/VideoEditController.h"
#include "operations/TrimRange.h"
#include "operations/WorkingFiles.h"
#include "ui/MainQueue.h"
#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace velora::editor {
namespace {

constexpr int trimSliderTag = 1000;
// A player at rest reports zero in whole seconds; seeking in that scale would land on a whole
// second, so seeks are made in microseconds at least.
constexpr int32_t finestSeekTimeScale = 1'000'000;
QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void VideoEditController::trimBtnAction(QWidget* sender) {
    // The strip and the trim preview read the clip's file: while the list's render is still
    // being made, the panel opens once it is there.
    const int senderTag = ui::tagOf(sender);
    whenListRendered(QStringLiteral("Please wait..."),
                     [this, senderTag] { openTrimPanel(senderTag); });
}

void VideoEditController::openTrimPanel(int senderTag) {
    media::MediaError openError;
    std::shared_ptr<const media::Asset> opened =
        media::Asset::open(currentURL.toLocalFile().toStdString(), &openError);
    if (!opened) {
        showToast(QStringLiteral("The clip could not be opened for trimming: %1")
                      .arg(qText(openError.localizedDescription)));
        return;
    }
    // Under a second the range would be 0…0: nothing to choose, and no position on the slider.
    const int seconds = wholeSeconds(opened->duration());
    if (seconds < 1) {
        showToast(QStringLiteral("This clip is shorter than a second, too short to trim."));
        return;
    }

    selectTool(trimBtn, senderTag);  // marks the tool, hides the panels, pauses
    trimView->show();
    trimView->raise();
    asset = opened;
    frameContainerView->hide();
    imageFrameView->setRoundedBorder(5, 1, Qt::white);
    thumbtimeSeconds = seconds;
    // The range runs to the clip's very end, fractional second included: a trim that moves
    // nothing keeps the whole clip.
    thumbTime = opened->duration();
    const double lengthSeconds = thumbTime->seconds();
    startTimeLbl->setText(qText(doubleText(0)));
    stopTimeLbl->setText(qText(labelText(lengthSeconds)));

    if (playerLayerItem) {
        playerLayerItem->setParent(nullptr);  // the preview of an earlier opening
    }
    trimView->layout()->activate();  // the strip's size, for its columns
    buildFrameStrip();
    frameContainerView->show();
    isSliderEnd = true;
    startTimestr = qText(doubleText(0));
    endTimestr = qText(doubleText(lengthSeconds));
    makeTrimSlider();

    playerTrim = services_.preview.makePlayer(currentURL);
    trimPlayerController_ = services_.preview.makeViewController();
    trimPlayerController_->setPlayer(playerTrim);
    trimPlayerController_->setBackgroundColor(Qt::transparent);
    trimPlayerController_->setVideoGravity(VideoGravity::resizeAspect);
    trimPlayerController_->setShowsPlaybackControls(false);
    playerLayerItem = trimPlayerController_->view();
    // The tap recogniser was installed with the panel, once.
    tapOnvideoPlayerViewWithTap(videoPlayerView);
    videoPlayerView->layout()->addWidget(playerLayerItem);
    playerLayerItem->show();
    playerTrim->play();
}

void VideoEditController::buildFrameStrip() {
    // The stills are made off the GUI thread and appear as they arrive.
    imageFrameView->showStills(asset);
}

void VideoEditController::makeTrimSlider() {
    for (QWidget* child : frameContainerView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ui::tagOf(child) == trimSliderTag) {
            delete child;
        }
    }
    auto* slider = new RangeSlider(frameContainerView->rect(), frameContainerView);
    rangSlider = slider;
    slider->setTag(trimSliderTag);
    // The slider counts the clip's seconds from the start, so that a thumb stays under the
    // pointer from a drag's first step (a range rescaled after that step made it jump).
    if (thumbTime) {
        slider->setMaximumValue(thumbTime->seconds());
        slider->setUpperValue(thumbTime->seconds());
    }
    // In the container's layout it stays on the strip as the strip resizes.
    static_cast<QGridLayout*>(frameContainerView->layout())->addWidget(slider, 0, 0);
    slider->show();
    frameContainerView->findChild<TrimRangeShade*>()->setSlider(slider);
    connect(slider, &RangeSlider::valueChanged, this, &VideoEditController::rangSliderValueChanged);
}

void VideoEditController::rangSliderValueChanged(RangeSlider* sender) {
    if (!thumbTime) {
        return;
    }
    // The slider already counts the clip's seconds: its first movement only ends the initial
    // range.
    isSliderEnd = false;
    startTimestr = qText(doubleText(sender->lowerValue()));
    endTimestr = qText(doubleText(sender->upperValue()));
    startTimeLbl->setText(qText(labelText(sender->lowerValue())));
    stopTimeLbl->setText(qText(labelText(sender->upperValue())));
    seekTrimPreview(sender->lowerLayerSelected() ? sender->lowerValue() : sender->upperValue());
}

void VideoEditController::seekTrimPreview(double seconds) {
    if (!playerTrim) {
        return;
    }
    // The time done will cut at (the range's texts read back as floats, in milliseconds): the
    // picture shown there is the one the trimmed clip starts with.
    const media::Time boundary = trimBoundary(secondsFromText(doubleText(seconds)).value_or(0));
    const int32_t timeScale = std::max(playerTrim->currentTime().timeScale, finestSeekTimeScale);
    playerTrim->seek(boundary.convertScale(timeScale));
    // The upper thumb at the very end: the preview rests on the last picture kept.
    if (thumbTime && seconds == thumbTime->seconds()) {
        playerTrim->pause();
    }
}

void VideoEditController::trimViewCancel(QWidget* /*sender*/) {
    closePanelWithoutApplying();
    // The preview, paused while the panel was open, goes on with the current clip.
    if (player) {
        player->play();
    }
}

void VideoEditController::trimViewDone(QWidget* /*sender*/) {
    if (!asset || !playerTrim) {
        return;  // the panel was never opened
    }
    playerTrim->pause();
    const std::optional<float> start = secondsFromText(startTimestr.toStdString());
    const std::optional<float> end = secondsFromText(endTimestr.toStdString());
    if (!start || !end) {
        trimFailed(QStringLiteral("The range %1 to %2 is not a pair of times.")
                       .arg(startTimestr, endTimestr));
        return;
    }
    trimCurrentClip(*start, *end);
}

void VideoEditController::trimCurrentClip(float startSeconds, float endSeconds) {
    const media::Time length = asset->duration();
    const float lengthSeconds =
        static_cast<float>(length.value) / static_cast<float>(length.timeScale);
    qInfo().noquote()
        << QStringLiteral("video length: %1 seconds").arg(static_cast<double>(lengthSeconds));
    qInfo().noquote() << QUrl::fromLocalFile(qText(documentsDirectory())).toString();

    // The times the cut is made at (the texts' floats in milliseconds), on the timeline as it
    // stands; the untouched upper thumb keeps the whole timeline, however its float rounds.
    const double timeline = session_->timelineSeconds();
    const editing::TrimEdit trim{std::min(trimBoundary(startSeconds).seconds(), timeline),
                                 std::min(trimBoundary(endSeconds).seconds(), timeline)};
    QString refusal;
    // The panel closes first: the preview it covered shows the trimmed list.
    if (applyInBackground(trim, AppliedPreview::leave, &refusal)) {
        installTrimmedClip();
    } else {
        trimFailed(refusal);
    }
}

void VideoEditController::installTrimmedClip() {
    trimView->hide();
    setOpenPanel(Panel::none);
    // The preview shows the trimmed list (live until its render is made), paused at its start.
    showCurrentClip(StartPlayback::no);
}

void VideoEditController::trimFailed(const QString& reason) {
    qWarning().noquote() << "Trim failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The clip could not be trimmed.")
                               : QStringLiteral("The clip could not be trimmed: %1").arg(reason));
}

}  // namespace velora::editor
