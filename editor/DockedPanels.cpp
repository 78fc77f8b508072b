#include "editor/DockedPanels.h"

#include "editor/EditorLayout.h"
#include "editor/ToolSelection.h"
#include "editor/VideoEditController.h"
#include "ui/BottomConstraint.h"
#include "ui/CentredContent.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

namespace velora::editor {
namespace {

// How far `panel`, standing at `shownConstant`, reaches up into the preview area.
int reachIntoPreview(const QWidget* panel, qreal shownConstant, const QWidget* previewArea) {
    const int host = panel->parentWidget()->height();
    const int panelTop = host - panel->height() + static_cast<int>(shownConstant);
    const int areaBottom = previewArea->geometry().bottom() + 1;
    return std::max(0, areaBottom - panelTop);
}

}  // namespace

DockedPanels::DockedPanels(VideoEditController& editor) : QObject(&editor), editor_(editor) {
    editor.installEventFilter(this);
}

bool DockedPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &editor_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        followPanels();
        apply();
    }
    return QObject::eventFilter(watched, event);
}

void DockedPanels::followPanels() {
    // The filter panel is made after the editor's layout: both are there once it shows.
    if (following_ || !editor_.speedViewBottomConstraint || !editor_.filterViewBottomConstraint) {
        return;
    }
    following_ = true;
    for (ui::BottomConstraint* constraint :
         {editor_.speedViewBottomConstraint.data(), editor_.filterViewBottomConstraint.data()}) {
        connect(constraint, &ui::BottomConstraint::constantChanged, this, [this] { apply(); });
    }
}

void DockedPanels::apply() {
    QWidget* area = editor_.containerView;
    if (area == nullptr || area->layout() == nullptr) {
        return;
    }
    const bool desktop = isDesktopWidth(editor_.width());
    const int panelWidth =
        desktop ? area->width() - 2 * layout::previewMarginPx : ui::phoneContentWidth;
    int reserved = 0;
    struct Docked {
        QWidget* panel;
        ui::BottomConstraint* constraint;
        qreal shown;
    };
    const Docked panels[] = {
        {editor_.speedView, editor_.speedViewBottomConstraint, panel::speedShown},
        {editor_.filterView, editor_.filterViewBottomConstraint, panel::filterShown}};
    for (const Docked& docked : panels) {
        if (docked.panel == nullptr || docked.constraint == nullptr) {
            continue;
        }
        if (docked.panel->maximumWidth() != panelWidth) {
            docked.panel->setMaximumWidth(panelWidth);
            docked.constraint->relayout();
        }
        if (desktop && docked.constraint->constant() == docked.shown) {
            reserved = std::max(reserved, reachIntoPreview(docked.panel, docked.shown, area));
        }
    }
    QMargins margins = area->layout()->contentsMargins();
    const int bottom = layout::previewMarginPx + reserved;
    if (margins.bottom() != bottom) {
        margins.setBottom(bottom);
        area->layout()->setContentsMargins(margins);
    }
}

}  // namespace velora::editor
