// The editor's speed panel: eight speed buttons, the Smooth switch (smooth slow motion, kept in
// the settings), the render of the current clip at the chosen speed, and the two ways of closing
// the panel (apply adopts the render, discard drops it).

#include "editing/EditingSession.h"
#include "editor/StripScrolling.h"
#include "editor/VideoEditController.h"
#include "editor/curve/CurveTool.h"
#include "operations/SpeedChange.h"
#include "operations/WorkingFiles.h"
#include "platform/services/Settings.h"
#include "ui/BottomConstraint.h"
#include "ui/Images.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>

#include <filesystem>
#include <system_error>

namespace velora::editor {
namespace {

using ui::ToolButton;

// Button i shows speedArr[i]; the number of buttons is the length of these lists.
const char* const speedImages[] = {"speed1", "speed2", "speed3", "speed4",
                                   "speed5", "speed6", "speed7", "speed8"};
const char* const selectedSpeedImages[] = {"speed1a", "speed2a", "speed3a", "speed4a",
                                           "speed5a", "speed6a", "speed7a", "speed8a"};

constexpr int buttonSizePx = 50;
constexpr int buttonStepPx = 65;
constexpr int buttonInsetPx = 5;
constexpr int contentStepPx = 66;

const QString smoothToggleName = QStringLiteral("speedSmooth");

bool isSamePath(const std::string& a, const std::string& b) {
    std::error_code code;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, code);
    return !code && first == std::filesystem::weakly_canonical(b, code) && !code;
}

// The Smooth switch, between the panel's title and its apply action; it starts as last chosen.
QCheckBox* addSmoothToggle(QWidget* actions) {
    auto* toggle = new QCheckBox(QStringLiteral("Smooth"), actions);
    toggle->setObjectName(smoothToggleName);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(
        QStringLiteral("QCheckBox { color: white; spacing: 6px; }"
                       "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid white; "
                       "border-radius: 4px; }"
                       "QCheckBox::indicator:checked { background: %1; border-color: %1; }")
            .arg(ui::theme::highlight.name()));
    toggle->setToolTip(QStringLiteral(
        "Smooth slow motion: below 1x, build the pictures in between from the motion "
        "(takes longer)"));
    toggle->setChecked(platform::Settings().smoothSlowMotion());
    QObject::connect(toggle, &QCheckBox::toggled,
                     [](bool on) { platform::Settings().setSmoothSlowMotion(on); });
    auto* row = static_cast<QBoxLayout*>(actions->layout());
    row->insertWidget(row->count() - 1, toggle);
    return toggle;
}

}  // namespace

void VideoEditController::buildSpeedPanel() {
    speedScrollView->setParent(speedView);
    // The strip covers the whole panel; the panel's own actions stay on top of it.
    static_cast<QGridLayout*>(speedView->layout())->addWidget(speedScrollView, 0, 0);
    speedScrollView->setWidgetResizable(true);

    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("speedStrip"));
    for (int i = 0; i < static_cast<int>(std::size(speedImages)); ++i) {
        speedScrollViewCount = i;
        auto* button = new ToolButton(strip);
        button->setGeometry(buttonInsetPx + buttonStepPx * i, buttonInsetPx, buttonSizePx,
                            buttonSizePx);
        button->setTag(i);
        button->setBackgroundColor(Qt::transparent);
        button->setTitleColor(ToolButton::State::Normal, Qt::white);
        button->setCornerRadius(5);
        button->setToolTip(speedArr.value(i) + QStringLiteral("×"));
        button->setImage(ToolButton::State::Normal,
                         ui::imageNamed(QString::fromLatin1(speedImages[i])));
        button->setImage(ToolButton::State::Selected,
                         ui::imageNamed(QString::fromLatin1(selectedSpeedImages[i])));
        connect(button, &ToolButton::clicked, this, [this, button] { speedButtonTapped(button); });
    }
    // After the eight factors, the entry that opens the curve view.
    curve::addCurveEntry(*this, strip,
                         buttonInsetPx + buttonStepPx * static_cast<int>(std::size(speedImages)));
    strip->setMinimumSize((speedScrollViewCount + 2) * contentStepPx, buttonInsetPx);
    speedScrollView->setWidget(strip);
    makeHorizontalStrip(speedScrollView);
    speedScrollView->show();
    auto* actions = speedView->findChild<QWidget*>(QStringLiteral("speedActions"));
    addSmoothToggle(actions);
    actions->raise();
}

void VideoEditController::speedBtnAction(QWidget* sender) {
    selectTool(speedBtn, ui::tagOf(sender));
}

void VideoEditController::setSpeedSelection(int tag) {
    for (ToolButton* button : speedScrollView->widget()->findChildren<ToolButton*>()) {
        button->setSelected(button->tag() == tag);
    }
}

void VideoEditController::speedButtonTapped(ToolButton* sender) {
    const int index = sender->tag();
    if (index < 0 || index >= speedArr.size()) {
        return;
    }
    speedSelectionBeforeRender_ = -1;
    for (ToolButton* button : speedScrollView->widget()->findChildren<ToolButton*>()) {
        if (button->isSelected()) {
            speedSelectionBeforeRender_ = button->tag();
        }
    }
    setSpeedSelection(index);
    const double factor = speedFactorFromString(speedArr.at(index).toStdString());
    qInfo().noquote() << "Speed" << speedArr.at(index);

    const std::shared_ptr<RunningOperation> running =
        startOperation(QStringLiteral("Please wait..."));
    const auto* smoothToggle = speedView->findChild<QCheckBox*>(smoothToggleName);
    const editing::SpeedEdit edit{factor, smoothToggle && smoothToggle->isChecked()};
    renderPendingSpeed(edit, running, speedRenderSuccess(running), speedRenderFailure(running));
}

RenderSuccess VideoEditController::speedRenderSuccess(std::shared_ptr<RunningOperation> running) {
    // Runs on the GUI thread, and only while this editor lives.
    return [self = QPointer<VideoEditController>(this), running](const std::string& output) {
        const QUrl rendered = QUrl::fromLocalFile(QString::fromStdString(output));
        ui::runOnMain(self, [self, rendered, running] {
            if (self->operationCancelled(running, rendered)) {
                self->speedRenderCancelled();
                return;
            }
            self->showSpeedResult(rendered);
        });
    };
}

RenderFailure VideoEditController::speedRenderFailure(std::shared_ptr<RunningOperation> running) {
    return [self = QPointer<VideoEditController>(this),
            running](const std::optional<std::string>& message) {
        ui::runOnMain(self, [self, message, running] {
            if (self->operationCancelled(running)) {
                self->speedRenderCancelled();
                return;
            }
            self->speedRenderFailed(message);
        });
    };
}

void VideoEditController::speedRenderCancelled() {
    setSpeedSelection(speedSelectionBeforeRender_);
    restorePendingSpeed();
    showCancelled();
}

void VideoEditController::restorePendingSpeed() {
    // The pending edit is the one whose render is on show, if any.
    if (speedRenderEdit_ && isSpeedRenderOfCurrentClip()) {
        session_->setPending(*speedRenderEdit_);
    } else {
        session_->dropPending();
    }
}

std::string VideoEditController::speedRenderSource(std::string* error) {
    // The render about to start (a factor's or a curve's) belongs to the clip current now.
    renderingGeneration_ = clipGeneration_;
    const std::string current = currentURL.toLocalFile().toStdString();
    if (!isSamePath(current, workingfiles::speedVideo())) {
        return current;
    }
    // After an apply the current clip is the working file this render replaces. Moved aside, it
    // stays the current clip whatever the render does, and renders in this opening of the panel
    // all read the same clip.
    const bool speedIsCurrent = isSamePath(speedURL.toLocalFile().toStdString(), current);
    const std::string aside = workingfiles::speedSource();
    std::error_code code;
    std::filesystem::rename(current, aside, code);
    if (code) {
        *error = "The current clip could not be set aside: " + code.message();
        return {};
    }
    // The same clip under another name: not a new edit, so the render made from it still
    // belongs to it.
    currentURL = QUrl::fromLocalFile(QString::fromStdString(aside));
    if (speedIsCurrent) {
        speedURL = currentURL;
    }
    asset = media::Asset::open(aside);
    rememberRender(session_->list(), aside);
    if (previewContent() == PreviewContent::currentClip) {
        showCurrentClip(StartPlayback::no);  // the preview follows the clip to its new name
    }
    return aside;
}

void VideoEditController::showSpeedResult(const QUrl& rendered) {
    removePlayerViewSubviews();
    services_.overlay.dismiss();
    speedURL = rendered;
    speedRenderGeneration_ = renderingGeneration_;
    speedRenderEdit_ = session_->pending();
    refreshPreview(speedURL, AddPreviewView::yes, StartPlayback::yes);
    showUnappliedResult(PreviewContent::speedRender);
}

void VideoEditController::speedRenderFailed(const std::optional<std::string>& message) {
    services_.overlay.dismiss();
    setSpeedSelection(speedSelectionBeforeRender_);
    restorePendingSpeed();
    const QString reason = QString::fromStdString(message.value_or(std::string()));
    qWarning().noquote() << "Speed change failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The speed could not be changed.")
                               : QStringLiteral("The speed could not be changed: %1").arg(reason));
}

void VideoEditController::discardSpeedRender() {
    // An applied render is the clip (or one undo keeps); only an un-applied one goes.
    if (isSpeedRenderOfCurrentClip()) {
        removeUnlessCurrent(speedURL);
    }
    speedURL = QUrl();
    speedRenderGeneration_ = -1;
    speedRenderEdit_.reset();
    session_->dropPending();
    setSpeedSelection(-1);
}

void VideoEditController::spdCancel(QWidget* /*sender*/) {
    speedViewBottomConstraint->animateConstant(panel::speedHidden);
    setOpenPanel(Panel::none);
    // A discarded render is gone: no later apply can make it the clip.
    discardSpeedRender();
    asset = media::Asset::open(currentURL.toLocalFile().toStdString());
    showCurrentClip(StartPlayback::yes);
}

void VideoEditController::speedCancel(QWidget* /*sender*/) {
    speedViewBottomConstraint->animateConstant(panel::speedHidden);
    setOpenPanel(Panel::none);
    // Only a render of the clip that is current now is adopted: one made before a later edit
    // would silently undo that edit.
    if (!isSpeedRenderOfCurrentClip() || !speedRenderEdit_) {
        if (previewContent() != PreviewContent::currentClip) {
            showCurrentClip(StartPlayback::no);
        }
        return;
    }
    const bool previewShowsRender = previewContent() == PreviewContent::speedRender;
    // The render on show is the list with the speed panel's edit, made from the original.
    session_->setPending(*speedRenderEdit_);
    session_->applyPending();
    speedRenderEdit_.reset();
    setCurrentClip(speedURL);
    if (previewShowsRender) {
        showUnappliedResult(PreviewContent::currentClip);  // the render on show is now current
    } else {
        showCurrentClip(StartPlayback::no);
    }
}

}  // namespace velora::editor
