#include "editor/curve/CurveTool.h"

#include "editor/VideoEditController.h"
#include "editor/curve/CurveDrawing.h"
#include "editor/curve/CurveEditorView.h"
#include "editor/curve/CurveView.h"
#include "operations/curves/CurvePresets.h"
#include "operations/curves/CurveRender.h"
#include "platform/services/Settings.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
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
        if (owner && owner->asset && !owner->findChild<CurveTool*>()) {
            new CurveTool(*owner);
        }
    });
}

CurveTool::CurveTool(VideoEditController& editor) : QObject(&editor), editor_(editor) {
    const double clipSeconds = editor_.asset->duration().seconds();
    view_ = new CurveView(clipSeconds, &editor_);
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
    delete view_;
}

bool CurveTool::isOpen() const {
    return view_ && !view_->isHidden();
}

void CurveTool::place() {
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
    // The render plays along its curve; the current clip plays as it is.
    const bool playsRender = renderedCurve_ && editor_.player->url() == renderedURL_;
    view_->editor()->setPlayheadSeconds(playsRender ? renderedCurve_->sourceSecondsFor(seconds)
                                                    : seconds);
}

void CurveTool::preview() {
    render(AfterRender::show);
}

void CurveTool::apply() {
    if (!renderedCurve_ || renderedPoints_ != view_->points()) {
        render(AfterRender::apply);
        return;
    }
    editor_.speedCancel(nullptr);
    close();
}

void CurveTool::discard() {
    editor_.spdCancel(nullptr);
    close();
}

void CurveTool::close() {
    deleteLater();
    if (view_) {
        view_->hide();
    }
}

void CurveTool::render(AfterRender then) {
    std::vector<curves::CurvePoint> points = view_->points();
    auto curve = curves::SpeedCurve::make(points, editor_.asset->duration().seconds());
    const std::shared_ptr<RunningOperation> running =
        editor_.startOperation(QStringLiteral("Please wait..."));

    QPointer<CurveTool> self(this);
    const editing::CurveEdit edit{{}, points, platform::Settings().smoothSlowMotion()};
    editor_.renderPendingSpeed(
        edit, running,
        [self, points, curve, then, running](const std::string& output) {
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(output));
            ui::runOnMain(self, [self, url, points, curve, then, running] {
                if (self->editor_.operationCancelled(running, url)) {
                    self->editor_.speedRenderCancelled();
                    return;
                }
                self->rendered(url, points, curve, then);
            });
        },
        editor_.speedRenderFailure(running));
}

void CurveTool::rendered(const QUrl& output, std::vector<curves::CurvePoint> points,
                         std::shared_ptr<const curves::SpeedCurve> curve, AfterRender then) {
    editor_.showSpeedResult(output);
    markCurveEntry(editor_);
    renderedPoints_ = std::move(points);
    renderedCurve_ = std::move(curve);
    renderedURL_ = output;
    if (then == AfterRender::apply) {
        apply();
    }
}

}  // namespace velora::editor::curve
