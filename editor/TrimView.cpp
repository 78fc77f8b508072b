// The trim panel's widgets: the trim preview, the range labels, the thumbnail strip with the
// slider's host over it, cancel and done. What they do is in TrimPanel.cpp.

#include "editor/EditorLayout.h"
#include "editor/FrameStripView.h"
#include "editor/TapRecognizer.h"
#include "editor/TrimRangeShade.h"
#include "editor/VideoEditController.h"
#include "ui/Images.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velora::editor {
namespace {

using ui::ToolButton;

ToolButton* actionButton(const QString& icon, const QString& tip, const QString& name,
                         QWidget* parent) {
    auto* button = new ToolButton(parent);
    button->setImage(ToolButton::State::Normal, ui::imageNamed(icon));
    button->setFixedSize(36, 36);
    button->setToolTip(tip);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* timeLabel(QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMinimumWidth(56);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1;")
                             .arg(ui::theme::primaryText.name()));
    return label;
}

}  // namespace

void VideoEditController::buildTrimView() {
    trimView = new QWidget(containerView);
    trimView->setObjectName(QStringLiteral("trimView"));
    trimView->setAttribute(Qt::WA_StyledBackground);
    trimView->setStyleSheet(
        QStringLiteral("#trimView { background: %1; }").arg(ui::theme::background.name()));
    auto* column = new QVBoxLayout(trimView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The preview: the trim player's view fills it (TrimPanel.cpp puts it in this layout).
    videoPlayerView = new QWidget(trimView);
    videoPlayerView->setObjectName(QStringLiteral("videoPlayerView"));
    videoPlayerView->setAttribute(Qt::WA_StyledBackground);
    videoPlayerView->setStyleSheet(QStringLiteral("#videoPlayerView { background: black; }"));
    auto* previewLayout = new QVBoxLayout(videoPlayerView);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    // One recogniser for the panel's whole life: a tap toggles the preview once.
    connect(new TapRecognizer(videoPlayerView), &TapRecognizer::tapped, this,
            [this](QWidget* tapped) { tapOnvideoPlayerViewWithTap(tapped); });
    column->addWidget(videoPlayerView, 1);

    // Under the preview, the times, the strip and the actions, as wide as the preview at every
    // window size.
    auto* controls = new QWidget(trimView);
    auto* controlsColumn = new QVBoxLayout(controls);
    controlsColumn->setContentsMargins(0, 0, 0, 0);
    controlsColumn->setSpacing(column->spacing());
    column->addWidget(controls);

    auto* times = new QHBoxLayout;
    times->setContentsMargins(2, 0, 2, 0);
    startTimeLbl = timeLabel(trimView, Qt::AlignLeft);
    startTimeLbl->setObjectName(QStringLiteral("startTimeLbl"));
    stopTimeLbl = timeLabel(trimView, Qt::AlignRight);
    stopTimeLbl->setObjectName(QStringLiteral("stopTimeLbl"));
    times->addWidget(startTimeLbl);
    times->addStretch(1);
    times->addWidget(stopTimeLbl);
    controlsColumn->addLayout(times);

    // The strip and, over it, the slider's host: one cell, the same frame.
    auto* strip = new QGridLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    imageFrameView = new FrameStripView(trimView);
    imageFrameView->setObjectName(QStringLiteral("imageFrameView"));
    imageFrameView->setAttribute(Qt::WA_StyledBackground);
    imageFrameView->setStyleSheet(
        QStringLiteral("#imageFrameView { background: %1; }").arg(ui::theme::raisedSurface.name()));
    frameContainerView = new QWidget(trimView);
    frameContainerView->setObjectName(QStringLiteral("frameContainerView"));
    // The shade and, over it, the slider (TrimPanel.cpp adds it) share the container's cell.
    auto* sliderLayout = new QGridLayout(frameContainerView);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    sliderLayout->addWidget(new TrimRangeShade(frameContainerView), 0, 0);
    // Hidden while the strip is rebuilt; its place in the layout stays.
    QSizePolicy containerPolicy = frameContainerView->sizePolicy();
    containerPolicy.setRetainSizeWhenHidden(true);
    frameContainerView->setSizePolicy(containerPolicy);
    imageFrameView->setFixedHeight(layout::trimStripHeightPx);
    frameContainerView->setFixedHeight(layout::trimStripHeightPx);
    strip->addWidget(imageFrameView, 0, 0);
    strip->addWidget(frameContainerView, 0, 0);
    controlsColumn->addLayout(strip);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(2, 0, 2, 4);
    auto* cancel = actionButton(QStringLiteral("icon_close"), QStringLiteral("Cancel"),
                                QStringLiteral("trimCancel"), trimView);
    connect(cancel, &ToolButton::clicked, this, [this, cancel] { trimViewCancel(cancel); });
    auto* title = new QLabel(QStringLiteral("Trim"), trimView);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* done = actionButton(QStringLiteral("icon_check"), QStringLiteral("Done"),
                              QStringLiteral("trimDone"), trimView);
    connect(done, &ToolButton::clicked, this, [this, done] { trimViewDone(done); });
    actions->addWidget(cancel);
    actions->addWidget(title, 1);
    actions->addWidget(done);
    controlsColumn->addLayout(actions);
}

}  // namespace velora::editor
