// The editor's speed panel: eight speed buttons, the Smooth switch (smooth slow motion, kept in
// the settings), the preview of the list with the chosen speed as the pending edit (played live,
// nothing rendered), and the two ways of closing the panel (apply applies the pending speed at
// once, its render following in the background; discard drops it).

#include "editing/EditingSession.h"
#include "editor/StripScrolling.h"
#include "editor/VideoEditController.h"
#include "editor/curve/CurveTool.h"
#include "operations/SpeedChange.h"
#include "operations/WorkingFiles.h"
#include "platform/services/Settings.h"
#include "ui/BottomConstraint.h"
#include "ui/Images.h"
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
#include <variant>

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
    // The switch applies to the speed on show at once.
    connect(addSmoothToggle(actions), &QCheckBox::toggled, this,
            [this](bool on) { smoothToggled(on); });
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
    const double factor = speedFactorFromString(speedArr.at(index).toStdString());
    qInfo().noquote() << "Speed" << speedArr.at(index);
    if (previewPendingSpeed(editing::SpeedEdit{factor, isSmoothChosen()})) {
        setSpeedSelection(index);
    }
}

bool VideoEditController::isSmoothChosen() const {
    const auto* smoothToggle = speedView->findChild<QCheckBox*>(smoothToggleName);
    return smoothToggle && smoothToggle->isChecked();
}

bool VideoEditController::previewPendingSpeed(const editing::Edit& edit) {
    QString reason;
    if (showSpeedResult(edit, &reason)) {
        return true;
    }
    speedRenderFailed(reason.toStdString());
    return false;
}

bool VideoEditController::showSpeedResult(const editing::Edit& edit, QString* reason) {
    return tryPendingEdit(edit, StartPlayback::yes, reason);
}

void VideoEditController::smoothToggled(bool on) {
    if (openPanel() != Panel::speed || !session_ || !session_->pending()) {
        return;
    }
    // The speed or curve on show is tried again with the switch as it is now.
    editing::Edit edit = *session_->pending();
    if (auto* speed = std::get_if<editing::SpeedEdit>(&edit)) {
        speed->smooth = on;
    } else if (auto* curve = std::get_if<editing::CurveEdit>(&edit)) {
        curve->smooth = on;
    } else {
        return;
    }
    previewPendingSpeed(edit);
}

bool VideoEditController::keepCurrentSpeedRender(std::string* error) {
    const std::string current = currentURL.toLocalFile().toStdString();
    if (!isSamePath(current, workingfiles::speedVideo())) {
        return true;
    }
    // After a speed apply the current clip is the working file this apply renders into. Moved
    // aside, it stays the render of its list for undo, whatever the render does.
    const bool speedIsCurrent = speedURL == currentURL;
    const std::string aside = workingfiles::speedSource();
    std::error_code code;
    std::filesystem::rename(current, aside, code);
    if (code) {
        *error = "The current clip could not be set aside: " + code.message();
        return false;
    }
    // The same clip under another name: not a new edit.
    currentURL = QUrl::fromLocalFile(QString::fromStdString(aside));
    if (speedIsCurrent) {
        speedURL = currentURL;
    }
    asset = media::Asset::open(aside);
    rememberRender(session_->list(), aside);
    return true;
}

void VideoEditController::speedRenderFailed(const std::optional<std::string>& message) {
    const QString reason = QString::fromStdString(message.value_or(std::string()));
    qWarning().noquote() << "Speed change failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The speed could not be changed.")
                               : QStringLiteral("The speed could not be changed: %1").arg(reason));
}

void VideoEditController::dropPendingSpeed() {
    if (session_) {
        session_->dropPending();
    }
    setSpeedSelection(-1);
}

void VideoEditController::spdCancel(QWidget* /*sender*/) {
    speedViewBottomConstraint->animateConstant(panel::speedHidden);
    setOpenPanel(Panel::none);
    // A discarded speed is gone: no later apply can adopt it.
    dropPendingSpeed();
    asset = media::Asset::open(currentURL.toLocalFile().toStdString());
    showCurrentClip(StartPlayback::yes);
}

void VideoEditController::speedCancel(QWidget* /*sender*/) {
    speedViewBottomConstraint->animateConstant(panel::speedHidden);
    setOpenPanel(Panel::none);
    const std::optional<editing::Edit> pending = session_ ? session_->pending() : std::nullopt;
    if (!pending) {
        // Nothing tried in this opening: nothing to apply.
        if (previewContent() != PreviewContent::currentClip) {
            showCurrentClip(StartPlayback::no);
        }
        return;
    }
    std::string error;
    if (!keepCurrentSpeedRender(&error)) {
        dropPendingSpeed();
        showCurrentClip(StartPlayback::no);
        speedRenderFailed(error);
        return;
    }
    // Applied at once: the preview already plays this very list and goes on; its render
    // follows behind the screen.
    QString refusal;
    if (!applyInBackground(*pending, AppliedPreview::leave, &refusal)) {
        dropPendingSpeed();
        showCurrentClip(StartPlayback::no);
        speedRenderFailed(refusal.toStdString());
    }
}

}  // namespace velora::editor
