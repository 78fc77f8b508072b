/*
 * Builds a home screen and an editor with a tool bar and a sliding speed panel, all from named
 * images. Each screen creates its widgets in viewDidLoad, and the later handlers rely on the
 * pointers stored there. Home presents the editor and passes on the overlay reference it was
 * given, so both screens share one overlay. In the editor, a tool click updates the selection and
 * may open the panel, while a speed click marks the button and shows the overlay for a while.
 */
#include "GalleryScreens.h"

#include "ui/BottomConstraint.h"
#include "ui/Images.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velora::gallery {
namespace {

using ui::ToolButton;

constexpr int toolBarHeight = 80;
constexpr int speedPanelHeight = 118;
// Indexed by tool tag together with toolCaptions, so both arrays need the same order and length as
// the loop in buildToolBar. The names also form the image names: "trim" gives icon_trim and
// icon_trim_selected.
const char* const toolNames[] = {"speed", "filter", "reverse", "trim", "music"};
const char* const toolCaptions[] = {"Speed", "Filter", "Reverse", "Trim", "Music"};

// Stands in for the player: the sample picture letter-boxed on black, with player controls.
class PreviewCanvas : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath frame;
        frame.addRoundedRect(rect(), 18, 18);
        painter.fillPath(frame, Qt::black);
        // The clip reuses the filled outline, so the picture and the control strip are cut to the
        // same rounded corners.
        painter.setClipPath(frame);
        const QPixmap picture = ui::imageNamed(QStringLiteral("model1"));
        const QRect controls(0, height() - 58, width(), 58);
        // Fits the picture into the area above the 58 pixel strip without distortion. On a 400x658
        // canvas that area is 400x600, so a square picture becomes 400x400 and is drawn at (0,
        // 100).
        QSize shown = picture.size().scaled(QSize(width(), controls.top()), Qt::KeepAspectRatio);
        painter.drawPixmap(
            QRect(QPoint((width() - shown.width()) / 2, (controls.top() - shown.height()) / 2),
                  shown),
            picture);
        painter.fillRect(controls, QColor(20, 22, 28));
        const QPixmap play = ui::imageNamed(QStringLiteral("icon_play"));
        painter.drawPixmap(QRect(14, controls.top() + 17, 24, 24), play);
        // Leaves 84 pixels on the left for the play icon and elapsed time, and 70 on the right for
        // the remaining time. At width 400 the groove is 246 wide, its filled third is 82, and the
        // knob is centred at x = 166.
        const QRect groove(84, controls.center().y() - 2, width() - 84 - 70, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::theme::separator);
        painter.drawRoundedRect(groove, 2, 2);
        painter.setBrush(ui::theme::highlight);
        painter.drawRoundedRect(QRect(groove.topLeft(), QSize(groove.width() / 3, 4)), 2, 2);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPoint(groove.left() + groove.width() / 3, groove.center().y() + 1), 7,
                            7);
        painter.setPen(ui::theme::secondaryText);
        QFont small = font();
        small.setPixelSize(12);
        painter.setFont(small);
        painter.drawText(QRect(44, controls.top(), 40, controls.height()), Qt::AlignCenter,
                         QStringLiteral("0:04"));
        painter.drawText(QRect(width() - 66, controls.top(), 56, controls.height()),
                         Qt::AlignCenter, QStringLiteral("-0:08"));
    }
};

// The parent owns the button. The 44 pixel size is only a default: a caller can fix another size
// afterwards, as the speed panel does for its close button.
ToolButton* iconButton(const QString& icon, QWidget* parent) {
    auto* button = new ToolButton(parent);
    button->setImage(ToolButton::State::Normal, ui::imageNamed(icon));
    button->setFixedSize(44, 44);
    return button;
}

}  // namespace

// Only the reference is stored, so the overlay has to outlive the screen.
EditorPreviewScreen::EditorPreviewScreen(ui::ProgressOverlay& overlay) : overlay_(overlay) {}

void EditorPreviewScreen::viewDidLoad() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto* previewBox = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(14, 6, 14, 14);
    previewLayout->addWidget(new PreviewCanvas(previewBox));
    // The stretch of 1 gives the preview all the height left over by the two fixed bars.
    column->addWidget(previewBox, 1);
    column->addWidget(buildToolBar());
    buildSpeedPanel();
}

QWidget* EditorPreviewScreen::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 14, 6);
    auto* back = iconButton(QStringLiteral("icon_back"), bar);
    // The editor presents nothing itself, so this call closes the editor and uncovers the screen
    // that presented it.
    connect(back, &ToolButton::clicked, this, [this] { dismissViewController(true); });
    auto* title = new QLabel(QStringLiteral("Edit"), bar);
    title->setProperty("role", "title");
    title->setAlignment(Qt::AlignCenter);
    auto* save = new QPushButton(QStringLiteral("Save"), bar);
    save->setProperty("role", "primary");
    save->setFixedWidth(82);
    // Kept so that the speed panel can hide the button while it is open and bring it back on
    // closing.
    saveButton_ = save;
    row->addWidget(back);
    row->addWidget(title, 1);
    row->addWidget(save);
    return bar;
}

QWidget* EditorPreviewScreen::buildToolBar() {
    toolBar_ = new QWidget(this);
    toolBar_->setFixedHeight(toolBarHeight);
    toolBar_->setAttribute(Qt::WA_StyledBackground);
    toolBar_->setStyleSheet(QStringLiteral("background: %1; border-top: 1px solid %2;")
                                .arg(ui::theme::surface.name(), ui::theme::separator.name()));
    auto* row = new QHBoxLayout(toolBar_);
    row->setContentsMargins(6, 6, 6, 8);
    row->setSpacing(0);
    for (int tag = 0; tag < 5; ++tag) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* tool = new ToolButton(toolBar_);
        tool->setTag(tag);
        tool->setImage(ToolButton::State::Normal,
                       ui::imageNamed(QStringLiteral("icon_%1").arg(toolNames[tag])));
        tool->setImage(ToolButton::State::Selected,
                       ui::imageNamed(QStringLiteral("icon_%1_selected").arg(toolNames[tag])));
        tool->setFixedSize(40, 40);
        auto* caption = new QLabel(QString::fromLatin1(toolCaptions[tag]), toolBar_);
        caption->setProperty("role", "caption");
        // Lets selectTool pair a caption with its button, since the captions are not kept in a
        // list.
        caption->setProperty("tag", tag);
        caption->setAlignment(Qt::AlignCenter);
        cell->addWidget(tool, 0, Qt::AlignHCenter);
        cell->addWidget(caption);
        row->addLayout(cell, 1);
        tools_.append(tool);
        // The selection moves for every tool, but only tag 0, Speed, has a panel to open.
        connect(tool, &ToolButton::clicked, this, [this, tool] {
            selectTool(tool);
            if (tool->tag() == 0) {
                openSpeedPanel();
            }
        });
    }
    return toolBar_;
}

void EditorPreviewScreen::buildSpeedPanel() {
    // The panel is a child of the screen but is not added to its column layout, so it can slide
    // over the other widgets without moving them.
    speedView_ = new QWidget(this);
    speedView_->setAttribute(Qt::WA_StyledBackground);
    speedView_->setObjectName(QStringLiteral("speedView"));
    // The #speedView selector limits the background and rounded corners to the panel. A bare rule
    // would reach its labels and buttons as well.
    speedView_->setStyleSheet(
        QStringLiteral("#speedView { background: %1; border-top-left-radius: 20px; "
                       "border-top-right-radius: 20px; }")
            .arg(ui::theme::surface.name()));
    speedView_->setFixedHeight(speedPanelHeight);
    auto* column = new QVBoxLayout(speedView_);
    column->setContentsMargins(10, 4, 10, 10);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    auto* discard = iconButton(QStringLiteral("icon_close"), speedView_);
    discard->setFixedSize(36, 36);
    auto* title = new QLabel(QStringLiteral("Speed"), speedView_);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* apply = new ToolButton(speedView_);
    apply->setImage(ToolButton::State::Normal, ui::imageNamed(QStringLiteral("icon_check")));
    apply->setFixedSize(36, 36);
    header->addWidget(discard);
    header->addWidget(title, 1);
    header->addWidget(apply);
    column->addLayout(header);
    connect(discard, &ToolButton::clicked, this, [this] { closeSpeedPanel(); });
    connect(apply, &ToolButton::clicked, this, [this] { closeSpeedPanel(); });

    auto* scroll = new QScrollArea(speedView_);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget;
    // Fixed at 528x60 for eight 50 pixel buttons placed 65 apart. The last one starts at 5 + 65 *
    // 7 = 460 and ends at 510, inside the strip. Adding a speed means changing this width and the
    // loop count together.
    strip->setFixedSize(8 * 66, 60);
    for (int tag = 0; tag < 8; ++tag) {
        auto* button = new ToolButton(strip);
        button->setTag(tag);
        button->setGeometry(5 + 65 * tag, 5, 50, 50);
        button->setCornerRadius(5);
        // Tags count from 0 but the images from 1: tag 1 uses speed2, and speed2a when selected.
        button->setImage(ToolButton::State::Normal,
                         ui::imageNamed(QStringLiteral("speed%1").arg(tag + 1)));
        button->setImage(ToolButton::State::Selected,
                         ui::imageNamed(QStringLiteral("speed%1a").arg(tag + 1)));
        connect(button, &ToolButton::clicked, this, [this, tag] { selectSpeed(tag); });
        speedButtons_.append(button);
    }
    // The scroll area takes ownership here, which is why the strip was created without a parent.
    scroll->setWidget(strip);
    column->addWidget(scroll);
    // 300 is the closed position and must match the value closeSpeedPanel animates back to.
    speedViewBottomConstraint_ = new ui::BottomConstraint(speedView_, 300);
    speedView_->raise();
}

void EditorPreviewScreen::selectTool(ToolButton* tool) {
    for (ToolButton* each : tools_) {
        each->setSelected(each == tool);
    }
    // Finds every label under the tool bar. A label without a tag property would read as 0 and be
    // coloured along with Speed, so any new label here needs its own tag. The empty style sheet
    // returns an unselected caption to the theme's look.
    for (QLabel* caption : toolBar_->findChildren<QLabel*>()) {
        const bool chosen = caption->property("tag").toInt() == tool->tag();
        caption->setStyleSheet(
            chosen ? QStringLiteral("color: %1;").arg(ui::theme::highlight.name()) : QString());
    }
}

// Needs viewDidLoad to have run, because the tool list is empty and the pointers are null before
// that. It selects Speed itself, so it also works when called directly and not through a click.
void EditorPreviewScreen::openSpeedPanel() {
    selectTool(tools_.front());
    saveButton_->hide();
    // The open position is the negative tool bar height, -80, which keeps the tool bar clear below
    // the panel.
    speedViewBottomConstraint_->animateConstant(-toolBarHeight);
}

// Both the close and the check button end here. The tool selection is not touched, so Speed stays
// highlighted.
void EditorPreviewScreen::closeSpeedPanel() {
    saveButton_->show();
    speedViewBottomConstraint_->animateConstant(300);
}

// Compares tags, so exactly one button is selected for tags 0 to 7. No speed is applied to a clip:
// the overlay only imitates the wait and is dismissed by the delayed callback.
void EditorPreviewScreen::selectSpeed(int tag) {
    for (ToolButton* button : speedButtons_) {
        button->setSelected(button->tag() == tag);
    }
    overlay_.resetDefaultStyle();
    overlay_.resetDefaultAnimationType();
    overlay_.resetDefaultMaskType();
    overlay_.show(QStringLiteral("Please wait..."));
    ui::runAfter(1500, this, [this] { overlay_.dismiss(); });
}

HomePreviewScreen::HomePreviewScreen(ui::ProgressOverlay& overlay) : overlay_(overlay) {}

void HomePreviewScreen::viewDidLoad() {
    // Left out of the layout so it can fill the whole screen behind the buttons. Its picture and
    // geometry are set in resizeEvent.
    background_ = new QLabel(this);
    background_->setScaledContents(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 0, 28, 48);
    column->setSpacing(14);
    // The stretch comes first, so it pushes the buttons to the bottom of the screen.
    column->addStretch(1);
    auto* record = new QPushButton(QStringLiteral("Record a clip"), this);
    record->setProperty("role", "primary");
    record->setIcon(ui::imageNamed(QStringLiteral("icon_camera")));
    auto* library = new QPushButton(QStringLiteral("Choose from Videos"), this);
    library->setIcon(ui::imageNamed(QStringLiteral("icon_library")));
    for (QPushButton* button : {record, library}) {
        button->setIconSize(QSize(22, 22));
        button->setMinimumHeight(52);
        column->addWidget(button);
    }
    auto* row = new QHBoxLayout;
    auto* mail = iconButton(QStringLiteral("icon_mail"), this);
    auto* more = iconButton(QStringLiteral("ic_more"), this);
    more->setImage(ToolButton::State::Selected, ui::imageNamed(QStringLiteral("ic_more1")));
    connect(more, &ToolButton::clicked, more, [more] { more->setSelected(true); });
    row->addWidget(mail);
    row->addStretch(1);
    row->addWidget(more);
    column->addLayout(row);
    connect(library, &QPushButton::clicked, this, [this] { openEditor(true); });
    connect(record, &QPushButton::clicked, this, [this] { openEditor(true); });
}

void HomePreviewScreen::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has created the label.
    if (background_ != nullptr) {
        // The height alone picks the artwork: 811 still takes the shorter picture and 812 the
        // taller one. The label then stretches it to the full screen.
        background_->setPixmap(ui::imageNamed(height() >= 812
                                                  ? QStringLiteral("firstpage1284x2778")
                                                  : QStringLiteral("firstpage-1242x2208")));
        background_->setGeometry(rect());
        background_->lower();
    }
}

void HomePreviewScreen::openEditor(bool animated) {
    // The new editor needs no cleanup here even when the call is refused, for instance on a second
    // click during the transition, because presentViewController takes ownership either way.
    presentViewController(new EditorPreviewScreen(overlay_), animated);
}

}  // namespace velora::gallery
