// The editor's filter panel: a strip of 22 thumbnails (the original and the 21 colour filters, each
// drawn on the sample picture "model1"), the chosen filter as the session's pending edit with the
// list played through it in the preview (nothing rendered), and on done the filter applied at
// once, the list with it rendering into a new working movie behind the screen.

#include "editing/EditingSession.h"
#include "editor/EditorLayout.h"
#include "editor/FilterStripButton.h"
#include "editor/StripScrolling.h"
#include "editor/Toast.h"
#include "editor/VideoEditController.h"
#include "imaging/FilterTable.h"
#include "operations/OptiTracksew.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"
#include "ui/BottomConstraint.h"
#include "ui/CentredContent.h"
#include "ui/Images.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/Theme.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <variant>

namespace velora::editor {
namespace {

// The strip, in points of the scroll view's content.
constexpr int buttonLeftPx = 5;
constexpr int buttonStepPx = 80;
constexpr int buttonTopPx = 1;
constexpr int buttonWidthPx = 75;
constexpr int buttonHeightPx = 100;
constexpr int labelHeightPx = 21;
constexpr int contentWidthPx = buttonStepPx * imaging::kFilterCount;
constexpr int buttonCornerRadiusPx = 5;
// The panel shows at constant 0, its bottom edge on the window's: the tool bar, raised over it,
// covers its lowest part, and the strip and the done row sit above that.
constexpr int stripGapPx = 6;
constexpr int doneRowHeightPx = 44;
constexpr int filterViewHeightPx =
    buttonTopPx + buttonHeightPx + stripGapPx + doneRowHeightPx + layout::toolBarHeightPx;
// The chosen thumbnail's mark. A black border would not show on the dark panel.
constexpr qreal selectionBorderPx = 2;
const QColor labelBackground = QColor::fromRgbF(0.4, 0.4, 0.4, 0.6);

// Pixels of a picture in the layout filters read.
QImage rgbaPicture(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_RGBA8888);
}

imaging::ImageView pixelsOf(QImage& picture) {
    return {picture.bits(), picture.width(), picture.height(), picture.bytesPerLine()};
}

QImage pictureOf(const imaging::Image& image) {
    const QImage borrowed(image.row(0), image.width(), image.height(),
                          static_cast<qsizetype>(image.strideBytes()), QImage::Format_RGBA8888);
    return borrowed.copy();
}

// The thumbnail of strip entry `index`: the sample picture as it is, or through the filter.
QPixmap thumbnail(int index) {
    const QPixmap sample = ui::imageNamed(QStringLiteral("model1"));
    if (index == 0 || sample.isNull()) {
        return sample;
    }
    QImage picture = rgbaPicture(sample);
    const imaging::FilterEntry& entry = imaging::filterTable()[static_cast<size_t>(index)];
    const imaging::Image filtered =
        OptiTracksew::filteredImage(std::string(entry.platformName), pixelsOf(picture));
    return QPixmap::fromImage(pictureOf(filtered));
}

// The caption's font shrunk until the title fits the button's width.
void fitTitle(QLabel* label, int widthPx) {
    QFont font = label->font();
    for (int pixelSize = 12; pixelSize > 6; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= widthPx - 4) {
            break;
        }
    }
    label->setFont(font);
}

}  // namespace

void VideoEditController::setUpFilterPanel() {
    filterView = new QWidget(this);
    filterView->setObjectName(QStringLiteral("filterView"));
    filterView->setAttribute(Qt::WA_StyledBackground);
    filterView->setStyleSheet(
        QStringLiteral("#filterView { background: %1; border-top-left-radius: 20px; "
                       "border-top-right-radius: 20px; }")
            .arg(ui::theme::surface.name()));
    filterView->setFixedHeight(filterViewHeightPx);
    filterView->setMaximumWidth(ui::phoneContentWidth);  // centred in a wide window
    auto* grid = new QGridLayout(filterView);
    grid->setContentsMargins(0, 0, 0, 0);

    // The strip fills the panel, as its scroll view's frame is the panel's bounds.
    filterScrollView->setParent(filterView);
    grid->addWidget(filterScrollView, 0, 0);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("filterStrip"));
    for (int i = 0; i < imaging::kFilterCount; ++i) {
        const imaging::FilterEntry& entry = imaging::filterTable()[static_cast<size_t>(i)];
        auto* button = new FilterStripButton(strip);
        button->setGeometry(buttonLeftPx + buttonStepPx * i, buttonTopPx, buttonWidthPx,
                            buttonHeightPx);
        button->setTag(i);
        button->setCornerRadius(buttonCornerRadiusPx);
        button->setBackgroundColor(ui::theme::raisedSurface);
        button->setToolTip(
            QString::fromLatin1(entry.title.data(), static_cast<qsizetype>(entry.title.size())));
        auto* title = new QLabel(button->toolTip(), button);
        title->setGeometry(0, buttonHeightPx - labelHeightPx, buttonWidthPx, labelHeightPx);
        title->setAlignment(Qt::AlignCenter);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setStyleSheet(QStringLiteral("background: %1; color: white;")
                                 .arg(labelBackground.name(QColor::HexArgb)));
        fitTitle(title, buttonWidthPx);
        connect(button, &FilterStripButton::clicked, this,
                [this, button] { FilterButtonTapped(button); });
        // One thumbnail per main-queue task: the screen shows at once, the pictures follow.
        ui::runOnMain(QPointer<FilterStripButton>(button), [button, i] {
            button->setBackgroundImage(ui::ToolButton::State::Normal, thumbnail(i));
        });
    }
    strip->setMinimumSize(contentWidthPx, 1);
    filterScrollView->setWidget(strip);
    filterScrollView->setWidgetResizable(true);
    makeHorizontalStrip(filterScrollView);
    filterScrollView->show();

    // Done, under the strip and above the tool bar.
    auto* actions = new QWidget(filterView);
    actions->setObjectName(QStringLiteral("filterActions"));
    actions->setFixedHeight(doneRowHeightPx + layout::toolBarHeightPx);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(14, 0, 10, 4 + layout::toolBarHeightPx);
    auto* title = new QLabel(QStringLiteral("Filter"), actions);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* done = new ui::ToolButton(actions);
    done->setObjectName(QStringLiteral("filterDone"));
    done->setToolTip(QStringLiteral("Done"));
    done->setImage(ui::ToolButton::State::Normal, ui::imageNamed(QStringLiteral("icon_check")));
    done->setFixedSize(36, 36);
    connect(done, &ui::ToolButton::clicked, this, [this, done] { filterDone(done); });
    row->addWidget(title, 1);
    row->addWidget(done);
    grid->addWidget(actions, 0, 0, Qt::AlignBottom);
    actions->raise();

    filterViewBottomConstraint = new ui::BottomConstraint(filterView, panel::filterHidden);
    filterViewBottomConstraint->setQuietOutOfSight(true);  // Tab skips it while out of sight
    // The panel slides out from behind the tool bar; the music choices and the toast stay on top.
    bottomView->raise();
    musicToolView->raise();
    toast()->raise();
}

void VideoEditController::filterBtnAction(QWidget* sender) {
    const bool opening = openPanel() != Panel::filter;
    selectTool(filterBtn, ui::tagOf(sender));
    if (opening) {
        // Each opening starts from the clip as it is: done applies only a filter chosen in this
        // opening, so a filter applied before is not applied again by a done without a choice.
        isFilterApplied = false;
        markChosenFilter(0);
    }
}

void VideoEditController::markChosenFilter(int index) {
    for (auto* button : filterScrollView->widget()->findChildren<FilterStripButton*>()) {
        if (button->tag() == index) {
            button->setBorder(selectionBorderPx, ui::theme::highlight);
        } else {
            button->setBorder(0, Qt::transparent);
        }
    }
}

void VideoEditController::FilterButtonTapped(ui::ToolButton* sender) {
    const int index = sender->tag();
    if (index < 0 || index >= imaging::kFilterCount) {
        return;
    }
    markChosenFilter(index);
    if (player) {
        player->pause();
    }
    if (index == 0) {
        dropPendingFilter();
        showCurrentClip(StartPlayback::no);
        return;
    }
    if (!previewFilter(index)) {
        return;
    }
    isFilterApplied = true;
    const imaging::FilterEntry& entry = imaging::filterTable()[static_cast<size_t>(index)];
    strSelectedEffect = QString::fromLatin1(entry.platformName.data(),
                                            static_cast<qsizetype>(entry.platformName.size()));
}

bool VideoEditController::previewFilter(int index) {
    const imaging::FilterEntry& entry = imaging::filterTable()[static_cast<size_t>(index)];
    // The list with the filter plays from the original, the filter run on each picture at the
    // preview's scale (FilterPreview), paused. A filter that makes no picture from a clip (the
    // masked blur) is never pending, so done can never apply what cannot render.
    QString reason;
    const std::variant<imaging::FilterId, std::string> renderable =
        renderableFilter(std::string(entry.platformName));
    if (const auto* refusal = std::get_if<std::string>(&renderable)) {
        reason = QString::fromStdString(*refusal);
    } else if (tryPendingEdit(editing::FilterEdit{std::string(entry.title)}, StartPlayback::no,
                              &reason)) {
        return true;
    }
    // The choice before stays pending and on show, and marked.
    int chosen = 0;
    const editing::FilterEdit* before =
        session_ && session_->pending() ? std::get_if<editing::FilterEdit>(&*session_->pending())
                                        : nullptr;
    if (const std::optional<imaging::FilterId> id =
            before ? imaging::findFilter(before->name) : std::nullopt) {
        chosen = static_cast<int>(*id);
    }
    markChosenFilter(chosen);
    showToast(QStringLiteral("The filter cannot be shown: %1").arg(reason));
    return false;
}

void VideoEditController::dropPendingFilter() {
    isFilterApplied = false;
    if (session_) {
        session_->dropPending();
    }
}

void VideoEditController::filterDone(QWidget* /*sender*/) {
    if (player) {
        player->pause();
    }
    const std::optional<editing::Edit> pending = session_ ? session_->pending() : std::nullopt;
    if (!isFilterApplied || !pending) {
        closePanelWithoutApplying();
        return;
    }
    setOpenPanel(Panel::none);
    animatePanels(panel::speedHidden, panel::filterHidden);
    qInfo().noquote() << "Filter" << strSelectedEffect;
    // Applied at once: the paused preview already shows this very list and stays; its render
    // (a new EffectVideo working file) follows behind the screen.
    QString refusal;
    if (!applyInBackground(*pending, AppliedPreview::leave, &refusal)) {
        filterRenderFailed(refusal.toStdString());
        return;
    }
    installFilteredClip();
}

void VideoEditController::installFilteredClip() {
    isFilterApplied = false;  // applied once; a later done applies only a new choice
}

void VideoEditController::filterRenderFailed(const std::optional<std::string>& message) {
    // The panel has closed: its preview goes with it, and the clip stays as it was.
    if (session_) {
        session_->dropPending();
    }
    isFilterApplied = false;
    showCurrentClip(StartPlayback::no);
    const QString reason = QString::fromStdString(message.value_or(std::string()));
    qWarning().noquote() << "Filter render failed:" << (reason.isEmpty() ? "no reason" : reason);
    showToast(reason.isEmpty() ? QStringLiteral("The filter could not be applied.")
                               : QStringLiteral("The filter could not be applied: %1").arg(reason));
}

}  // namespace velora::editor
