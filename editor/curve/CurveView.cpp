/*
 * Lays out a header, a strip of preset buttons, the point editor and a row of three action buttons
 * in one column. The view keeps no copy of the curve: points() and durationText() read it back
 * from the editor each time. The editor's pointsChanged refreshes the length label, while its
 * curveEdited is passed on as curveChanged. A chosen preset takes the same road through the
 * editor, scaled from fractions of the clip to seconds. The action buttons only emit signals, so
 * acting on the curve is left to whoever connects to them.
 */
#include "editor/curve/CurveView.h"

#include "editor/curve/CurveDrawing.h"
#include "editor/curve/CurveEditorView.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velora::editor::curve {
namespace {

constexpr QSize kThumbnailSize{64, 34};
constexpr int kPresetWidthPx = 88;
constexpr int kPresetHeightPx = 58;

QPushButton* actionButton(const QString& text, const char* role, const QString& name,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("role", role);
    button->setMinimumHeight(36);
    return button;
}

}  // namespace

CurveView::CurveView(double clipSeconds, QWidget* parent)
    : QWidget(parent), clipSeconds_(clipSeconds) {
    setObjectName(QStringLiteral("curveView"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the rounded panel below would not show. The #curveView selector matches the object name, so
    // the two must change together.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#curveView { background: %1; border-top-left-radius: 20px; "
                                 "border-top-right-radius: 20px; }")
                      .arg(ui::theme::surface.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Curve"), this);
    title->setProperty("role", "title");
    duration_ = new QLabel(this);
    duration_->setObjectName(QStringLiteral("curveDuration"));
    duration_->setProperty("role", "caption");
    header->addWidget(title);
    header->addStretch();
    header->addWidget(duration_);
    column->addLayout(header);

    column->addWidget(buildPresetStrip());
    editor_ = new CurveEditorView(this);
    // A flat line at 1 over the whole clip, set before the signals are connected and before the
    // first showDuration(), which reads the curve from the editor.
    editor_->setCurve({{0, 1}, {clipSeconds_, 1}}, clipSeconds_);
    connect(editor_, &CurveEditorView::pointsChanged, this, &CurveView::showDuration);
    connect(editor_, &CurveEditorView::curveEdited, this, &CurveView::curveChanged);
    column->addWidget(editor_, 1);
    column->addWidget(buildActions());
    showDuration();
}

QWidget* CurveView::buildPresetStrip() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("curvePresets"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is off, so a whole button must fit: 58 + 14 = 72 px, which leaves 14 px
    // where a horizontal bar can appear.
    scroll->setFixedHeight(kPresetHeightPx + 14);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const curves::CurvePreset& preset : curves::curvePresets()) {
        auto* button = new ui::ToolButton(strip);
        button->setObjectName(
            QStringLiteral("curvePreset-%1").arg(QString::fromStdString(preset.name)));
        button->setFixedSize(kPresetWidthPx, kPresetHeightPx);
        button->setImage(ui::ToolButton::State::Normal,
                         curveThumbnail(preset.fractions, kThumbnailSize));
        button->setText(QString::fromStdString(preset.title));
        button->setBackgroundColor(ui::theme::raisedSurface);
        button->setCornerRadius(8);
        button->setToolTip(QString::fromStdString(preset.title));
        // The preset is captured by value, so a later click does not depend on the loop's
        // reference.
        connect(button, &ui::ToolButton::clicked, this, [this, preset] { choosePreset(preset); });
        row->addWidget(button);
    }
    scroll->setWidget(strip);
    return scroll;
}

QWidget* CurveView::buildActions() {
    auto* actions = new QWidget(this);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    auto* discard = actionButton(QStringLiteral("Discard"), "secondary",
                                 QStringLiteral("curveDiscard"), actions);
    auto* preview = actionButton(QStringLiteral("Preview"), "secondary",
                                 QStringLiteral("curvePreview"), actions);
    auto* apply =
        actionButton(QStringLiteral("Apply"), "primary", QStringLiteral("curveApply"), actions);
    connect(discard, &QPushButton::clicked, this, &CurveView::discardRequested);
    connect(preview, &QPushButton::clicked, this, &CurveView::previewRequested);
    connect(apply, &QPushButton::clicked, this, &CurveView::applyRequested);
    row->addWidget(discard);
    row->addWidget(preview);
    row->addWidget(apply);
    return actions;
}

std::vector<curves::CurvePoint> CurveView::points() const {
    return editor_->points();
}

// Works on a copy of the preset's points, whose sourceSeconds hold fractions until they are
// multiplied here: over a 4 s clip, 0.5 becomes 2.0 s. The label is refreshed before curveChanged
// goes out, so a listener finds the editor and the label already in step.
void CurveView::choosePreset(const curves::CurvePreset& preset) {
    std::vector<curves::CurvePoint> points = preset.fractions;
    for (curves::CurvePoint& point : points) {
        point.sourceSeconds *= clipSeconds_;
    }
    editor_->setCurve(std::move(points), clipSeconds_);
    showDuration();
    emit curveChanged();
}

// Empty when the editor yields no curve, which blanks the label. Both lengths are rounded to one
// decimal, so 3.44 s reads as 3.4; plain %1 markers ignore the user's locale and keep the decimal
// point.
QString CurveView::durationText() const {
    auto curve = editor_->curve();
    if (!curve) {
        return {};
    }
    return QStringLiteral("%1 s → %2 s")
        .arg(clipSeconds_, 0, 'f', 1)
        .arg(curve->targetSecondsFor(clipSeconds_), 0, 'f', 1);
}

void CurveView::showDuration() {
    duration_->setText(durationText());
}

}  // namespace velora::editor::curve
