/*
 * Opens a speed curve panel over the bottom of the video editor and turns its points into a
 * pending edit that can be previewed, applied or dropped. The strip entry creates one tool at a
 * time per editor; the tool then reacts to the view's signals, the editor's resizes and a timer
 * that moves the playhead. preview() offers the edit to the editor and remembers the accepted
 * curve, which followPlayhead() needs to convert play time. apply() and discard() both end in
 * close().
 */
#include "editor/curve/CurveTool.h"

#include "editing/EditingSession.h"
#include "editor/VideoEditController.h"
#include "editor/curve/CurveDrawing.h"
#include "editor/curve/CurveEditorView.h"
#include "editor/curve/CurveView.h"
#include "operations/curves/CurvePresets.h"
#include "ui/ToolButton.h"

#include <QEvent>
#include <QScrollArea>
#include <QTimer>

namespace velora::editor::curve {
namespace {

constexpr int kEntrySizePx = 50;
constexpr int kViewHeightPx = 340;
constexpr int kPlayheadIntervalMs = 40;

void markCurveEntry(VideoEditController& editor) {
    for (ui::ToolButton* button :
         editor.speedScrollView->widget()->findChildren<ui::ToolButton*>()) {
        button->setSelected(button->tag() == kCurveEntryTag);
    }
}

}  // namespace

void addCurveEntry(VideoEditController& editor, QWidget* strip, int x) {
    auto* entry = new ui::ToolButton(strip);
    entry->setObjectName(QStringLiteral("curveEntry"));
    entry->setGeometry(x, 5, kEntrySizePx, kEntrySizePx);
    entry->setTag(kCurveEntryTag);
    entry->setText(QStringLiteral("Curve"));
    entry->setToolTip(QStringLiteral("Speed curve"));
    entry->setCornerRadius(5);
    entry->setImage(ui::ToolButton::State::Normal,
                    curveThumbnail(curves::findCurvePreset("slow-middle")->fractions, {40, 22}));
    QPointer<VideoEditController> owner(&editor);
    QObject::connect(entry, &ui::ToolButton::clicked, &editor, [owner] {
        // A tool that is closing but not yet deleted still counts as a child, so no second one
        // opens beside it.
        if (owner && owner->asset && !owner->findChild<CurveTool*>()) {
            new CurveTool(*owner);
        }
    });
}

CurveTool::CurveTool(VideoEditController& editor) : QObject(&editor), editor_(editor) {
    // The curve shapes the timeline as the applied edits leave it.
    view_ = new CurveView(editor_.session().timelineSeconds(), &editor_);
    connect(view_, &CurveView::curveChanged, this, &CurveTool::preview);
    connect(view_, &CurveView::previewRequested, this, &CurveTool::preview);
    connect(view_, &CurveView::applyRequested, this, &CurveTool::apply);
    connect(view_, &CurveView::discardRequested, this, &CurveTool::discard);
    editor_.installEventFilter(this);
    place();
    view_->show();
    view_->raise();
    playheadTimer_ = new QTimer(this);
    connect(playheadTimer_, &QTimer::timeout, this, &CurveTool::followPlayhead);
    playheadTimer_->start(kPlayheadIntervalMs);
}

CurveTool::~CurveTool() {
    // The view's parent is the editor, not this object, so it would not go with the tool by
    // itself.
    delete view_;
}

bool CurveTool::isOpen() const {
    return view_ && !view_->isHidden();
}

void CurveTool::place() {
    // In an editor 800 px high the view starts at 460; an editor of 340 px or less is covered
    // completely.
    const int height = std::min(kViewHeightPx, editor_.height());
    view_->setGeometry(0, editor_.height() - height, editor_.width(), height);
}

bool CurveTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &editor_ && event->type() == QEvent::Resize && view_) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

void CurveTool::followPlayhead() {
    if (!view_ || !editor_.player) {
        return;
    }
    const double seconds = editor_.player->currentTime().seconds();
    // The list with the curve plays along it; the current clip plays as it is.
    const bool playsCurve = previewedCurve_ && editor_.previewContent() ==
                                                   VideoEditController::PreviewContent::pendingEdit;
    // With a curve at 2x throughout, 3 s of playback would stand at 6 s of the source.
    view_->editor()->setPlayheadSeconds(playsCurve ? previewedCurve_->sourceSecondsFor(seconds)
                                                   : seconds);
}

editing::Edit CurveTool::shownEdit() const {
    return editing::CurveEdit{{}, view_->points(), editor_.isSmoothChosen()};
}

void CurveTool::preview() {
    auto curve = curves::SpeedCurve::make(view_->points(), editor_.session().timelineSeconds());
    if (!curve) {
        return;  // the view only shapes curves it can make
    }
    const editing::Edit edit = shownEdit();
    // An equal pending edit is not enough: if the editor is showing other content, the edit is
    // offered again.
    if (editor_.session().pending() == edit &&
        editor_.previewContent() == VideoEditController::PreviewContent::pendingEdit) {
        return;  // on show already
    }
    if (editor_.previewPendingSpeed(edit)) {
        markCurveEntry(editor_);
        // Stored only once the editor accepts the edit, so after a refusal followPlayhead() keeps
        // the last accepted curve.
        previewedCurve_ = std::move(curve);
    }
}

void CurveTool::apply() {
    // Offers the points as they stand now, so that the pending edit compared below can match the
    // view.
    preview();
    if (editor_.session().pending() != shownEdit()) {
        return;  // the curve could not be tried: the view stays open, the reason shown
    }
    editor_.speedCancel(nullptr);
    close();
}

void CurveTool::discard() {
    editor_.spdCancel(nullptr);
    close();
}

void CurveTool::close() {
    // This runs inside a signal of the view, so deletion waits for the event loop; deleting view_
    // here would destroy the sender while it is still emitting. Hiding it takes it off the screen
    // at once.
    deleteLater();
    if (view_) {
        view_->hide();
    }
}

}  // namespace velora::editor::curve
