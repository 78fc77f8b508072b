// The editor's widgets: top bar, preview area, tool bar, music choices and the speed panel's
// frame. What the widgets do is in VideoEditController.cpp and SpeedPanel.cpp.

#include "editor/EditorLayout.h"
#include "editor/DockedPanels.h"
#include "editor/Toast.h"
#include "editor/VideoEditController.h"
#include "ui/BottomConstraint.h"
#include "ui/CentredContent.h"
#include "ui/Images.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velora::editor {
namespace {

using ui::ToolButton;

// One entry of the tool bar. The icon word completes two image names, so "trim" gives icon_trim
// and icon_trim_selected. The tool's number becomes its tag, its grid column and its index into
// the arrays in buildToolBar().
struct ToolLook {
    Tool tool;
    const char* icon;
    const char* caption;
};
// Tags follow Tool: speed 0, filter 1, reverse 2, trim 3, music 4.
constexpr ToolLook toolLooks[] = {{Tool::speed, "speed", "Speed"},
                                  {Tool::filter, "filter", "Filter"},
                                  {Tool::reverse, "reverse", "Reverse"},
                                  {Tool::trim, "trim", "Trim"},
                                  {Tool::music, "music", "Music"}};

// Sets the Normal image only and fixes the button to a square; the parent owns it.
ToolButton* iconButton(const QString& icon, int sizePx, QWidget* parent) {
    auto* button = new ToolButton(parent);
    button->setImage(ToolButton::State::Normal, ui::imageNamed(icon));
    button->setFixedSize(sizePx, sizePx);
    return button;
}

}  // namespace

// Setting a style sheet replaces the former one whole, so size and weight are stated again with
// each colour. HexRgb drops any alpha the colour has.
void setCaptionColor(QLabel* caption, const QColor& color) {
    caption->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: %1;")
                               .arg(color.name(QColor::HexRgb)));
}

void VideoEditController::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    containerView = new QWidget(this);
    auto* area = new QVBoxLayout(containerView);
    area->setContentsMargins(layout::previewMarginPx, 4, layout::previewMarginPx,
                             layout::previewMarginPx);
    playerView = new QWidget(containerView);
    playerView->setObjectName(QStringLiteral("playerView"));
    playerView->installEventFilter(this);
    area->addWidget(playerView);
    buildTrimView();
    column->addWidget(containerView, 1);

    column->addWidget(buildToolBar());
    buildSpeedView();
    musicToolView = buildMusicToolView();
    bottomView->raise();  // the panels slide out from behind the tool bar
    musicToolView->raise();
    toast_ = new Toast(this, layout::topBarHeightPx + 18);  // over the top of the preview
    new DockedPanels(*this);  // a desktop window docks the open panel under the picture
}

// Creates undoBtn, redoBtn and saveBtn along with the bar, so code that uses these must run after
// it.
QWidget* VideoEditController::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(layout::topBarHeightPx);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 14, 6);
    row->setSpacing(0);
    // Back, undo and redo at the left; save at the right in a group as wide, so that the title
    // stays centred whether or not save shows.
    auto* leading = new QWidget(bar);
    auto* leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(layout::topBarSpacingPx);
    auto* back = iconButton(QStringLiteral("icon_back"), layout::backButtonPx, leading);
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &ToolButton::clicked, this, [this, back] { backBtn(back); });
    undoBtn = iconButton(QStringLiteral("icon_undo"), layout::historyButtonPx, leading);
    undoBtn->setObjectName(QStringLiteral("undoButton"));
    // The button shows only an image, so the accessible name gives screen readers a word for it.
    undoBtn->setAccessibleName(QStringLiteral("Undo"));
    connect(undoBtn, &ToolButton::clicked, this, [this] { undoEdit(); });
    redoBtn = iconButton(QStringLiteral("icon_redo"), layout::historyButtonPx, leading);
    redoBtn->setObjectName(QStringLiteral("redoButton"));
    redoBtn->setAccessibleName(QStringLiteral("Redo"));
    connect(redoBtn, &ToolButton::clicked, this, [this] { redoEdit(); });
    leadingRow->addWidget(back);
    leadingRow->addWidget(undoBtn);
    leadingRow->addWidget(redoBtn);
    leadingRow->addStretch();

    auto* title = new QLabel(QStringLiteral("Edit"), bar);
    title->setProperty("role", "title");
    title->setAlignment(Qt::AlignCenter);

    auto* trailing = new QWidget(bar);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    saveBtn = new QPushButton(QStringLiteral("Save"), trailing);
    saveBtn->setProperty("role", "primary");
    saveBtn->setFixedWidth(86);
    saveBtn->setCursor(Qt::PointingHandCursor);
    // Passes the button itself, as EditorKeys::save() does for Ctrl+S, so both ways in make the
    // same call.
    connect(saveBtn, &QPushButton::clicked, this, [this] { save(saveBtn); });
    trailingRow->addStretch();
    trailingRow->addWidget(saveBtn);

    // Measured once the buttons are in the row: 44 + 4 + 36 + 4 + 36 = 124, wide enough for the 86
    // of Save. Fixing the width also holds the title in place if a button in either group is
    // hidden later.
    const int sideWidth = leading->sizeHint().width();
    leading->setFixedWidth(sideWidth);
    trailing->setFixedWidth(sideWidth);
    row->addWidget(leading);
    row->addWidget(title, 1);
    row->addWidget(trailing);
    return bar;
}

// Builds one column per tool, button above caption, and fills the controller's five button outlets
// on the way.
QWidget* VideoEditController::buildToolBar() {
    bottomView = new QWidget(this);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    bottomView->setFixedHeight(layout::toolBarHeightPx);
    // Has the style sheet's background painted on this plain QWidget. The #bottomView selector
    // keeps the background and border from spreading to the buttons and captions inside.
    bottomView->setAttribute(Qt::WA_StyledBackground);
    bottomView->setStyleSheet(
        QStringLiteral("#bottomView { background: %1; border-top: 1px solid %2; }")
            .arg(ui::theme::surface.name(), ui::theme::separator.name()));
    auto* grid = new QGridLayout(bottomView);
    grid->setContentsMargins(6, 8, 6, 10);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(0);
    // Indexed by the tool's number, as is the actions array below: reverse is 2 and so gets
    // reverseBtn and reverseBtnAction(). Both must keep the order of Tool and grow with it, or a
    // tag would pick the wrong entry or read past the end. The order within toolLooks does not
    // matter.
    QPointer<ToolButton>* outlets[] = {&speedBtn, &filterBtn, &reverseBtn, &trimBtn, &musicBtn};
    using Action = void (VideoEditController::*)(QWidget*);
    const Action actions[] = {
        &VideoEditController::speedBtnAction, &VideoEditController::filterBtnAction,
        &VideoEditController::reverseBtnAction, &VideoEditController::trimBtnAction,
        &VideoEditController::musicBtnAction};
    for (const ToolLook& look : toolLooks) {
        const int tag = static_cast<int>(look.tool);
        auto* tool = new ToolButton(bottomView);
        tool->setTag(tag);
        tool->setFixedSize(40, 40);
        tool->setToolTip(QString::fromLatin1(look.caption));
        tool->setImage(ToolButton::State::Normal,
                       ui::imageNamed(QStringLiteral("icon_%1").arg(look.icon)));
        tool->setImage(ToolButton::State::Selected,
                       ui::imageNamed(QStringLiteral("icon_%1_selected").arg(look.icon)));
        *outlets[tag] = tool;
        // The action is copied into the lambda because the actions array is gone once this
        // function returns.
        connect(tool, &ToolButton::clicked, this,
                [this, tool, action = actions[tag]] { (this->*action)(tool); });
        auto* caption = new QLabel(QString::fromLatin1(look.caption), bottomView);
        // The caption carries the same tag as its button, which ties the two together although
        // they are separate widgets.
        ui::setTag(caption, tag);
        caption->setAlignment(Qt::AlignCenter);
        setCaptionColor(caption, ui::theme::primaryText);
        grid->addWidget(tool, 0, tag, Qt::AlignHCenter);
        grid->addWidget(caption, 1, tag);
    }
    // In a wide window the bar spans it and its tools keep their phone spacing, centred.
    ui::keepContentCentred(bottomView);
    return bottomView;
}

// Builds the two music choices and returns the view for buildLayout() to store and raise. It joins
// no layout of the parent, so its place has to be set by hand.
QWidget* VideoEditController::buildMusicToolView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("musicToolView"));
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet(QStringLiteral("#musicToolView { background: rgba(36, 39, 47, 240); "
                                       "border: 1px solid %1; border-radius: 5px; }")
                            .arg(ui::theme::separator.name()));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    struct Choice {
        int tag;
        const char* icon;
        const char* title;
    };
    // musicBtnAction() serves these buttons and the tool bar's music button alike. The tags 100
    // and 101 against the tool's 4 keep the three senders distinct.
    const Choice choices[] = {{layout::musicLibraryTag, "icon_library", "My music"},
                              {layout::musicCatalogueTag, "icon_music", "Velora tracks"}};
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(QString::fromLatin1(choice.title), view);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; color: white; text-align: left; "
            "padding: 8px 10px; border-radius: 8px; }"
            "QPushButton:hover, QPushButton:pressed { background: rgba(255, 255, 255, 28); }"));
        button->setIcon(ui::imageNamed(QString::fromLatin1(choice.icon)));
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
        ui::setTag(button, choice.tag);
        // The pointer is captured by value, so each connection keeps the button of its own pass
        // through the loop.
        connect(button, &QPushButton::clicked, this, [this, button] { musicBtnAction(button); });
        column->addWidget(button);
    }
    view->adjustSize();
    // The fixed size has the last word over adjustSize(): 184 by 96 whatever the titles measure.
    view->setFixedSize(layout::musicToolViewSize);
    return view;
}

void VideoEditController::buildSpeedView() {
    speedView = new QWidget(this);
    speedView->setObjectName(QStringLiteral("speedView"));
    speedView->setAttribute(Qt::WA_StyledBackground);
    speedView->setStyleSheet(
        QStringLiteral("#speedView { background: %1; border-top-left-radius: 20px; "
                       "border-top-right-radius: 20px; }")
            .arg(ui::theme::surface.name()));
    speedView->setFixedHeight(layout::speedViewHeightPx);
    speedView->setMaximumWidth(ui::phoneContentWidth);  // centred in a wide window
    auto* grid = new QGridLayout(speedView);
    grid->setContentsMargins(0, 0, 0, 0);

    // Discard, title and apply under the strip of speed buttons (which buildSpeedPanel lays
    // over the whole panel).
    auto* actions = new QWidget(speedView);
    actions->setObjectName(QStringLiteral("speedActions"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(10, 0, 10, 8);
    auto* discard = iconButton(QStringLiteral("icon_close"), 36, actions);
    discard->setToolTip(QStringLiteral("Discard"));
    discard->setObjectName(QStringLiteral("speedDiscard"));
    connect(discard, &ToolButton::clicked, this, [this, discard] { spdCancel(discard); });
    auto* title = new QLabel(QStringLiteral("Speed"), actions);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* apply = iconButton(QStringLiteral("icon_check"), 36, actions);
    apply->setToolTip(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("speedApply"));
    connect(apply, &ToolButton::clicked, this, [this, apply] { speedCancel(apply); });
    row->addWidget(discard);
    row->addWidget(title, 1);
    row->addWidget(apply);
    grid->addWidget(actions, 0, 0, Qt::AlignBottom);

    speedViewBottomConstraint = new ui::BottomConstraint(speedView, panel::speedHidden);
    speedViewBottomConstraint->setQuietOutOfSight(true);  // Tab skips it while out of sight
}

}  // namespace velora::editor
