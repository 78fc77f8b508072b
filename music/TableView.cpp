/*
 * Stacks cell widgets in a vertical layout inside a scroll area, with at most one row selected.
 * reloadData() moves the current cells to reusable_ and asks the data source for each row, which
 * can dequeue one from there or have a registered factory make it. A tap travels from the cell's
 * tapped() to rowTapped(), which reports a deselection and then the selection to the delegate. The
 * delegate may answer with beginUpdates() and endUpdates() to animate changed heights.
 */
#include "music/TableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/Animation.h"

namespace velora {
namespace {

constexpr int kRowAnimationMs = 300;
const QColor kSeparatorColor(0, 0, 0, 28);

}  // namespace

TableCell::TableCell(QString reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(std::move(reuseIdentifier)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TableCell::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void TableCell::setRowHeight(int height) {
    setFixedHeight(std::max(0, height));
}

void TableCell::setSeparatorVisible(bool visible) {
    separatorVisible_ = visible;
    update();
}

void TableCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (backgroundColor_.alpha() > 0) {
        painter.fillRect(rect(), backgroundColor_);
    }
    if (separatorVisible_) {
        // Inset 16 pixels on the left, on the bottom pixel line: a cell 320 wide and 44 high gets
        // it from x 16 to 319 at y 43.
        painter.fillRect(QRect(16, height() - 1, width() - 16, 1), kSeparatorColor);
    }
}

void TableCell::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TableCell::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging out of the cell before release cancels the tap. The signal goes out last, so
    // pressed_ is already reset if a slot reloads the table.
    const bool tap = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tap) {
        emit tapped();
    }
}

TableView::TableView(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), layout_(new QVBoxLayout(content_)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Takes up the spare height, so a short list stays at the top at its own row heights.
    layout_->addStretch(1);
    setWidget(content_);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    for (TableCell* cell : rows_) {
        cell->setSeparatorVisible(style == SeparatorStyle::singleLine);
    }
}

void TableView::registerCell(const QString& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

void TableView::reloadData() {
    for (TableCell* cell : rows_) {
        layout_->removeWidget(cell);
        cell->hide();
        // Cells are hidden and kept for reuse, not deleted, so their connections survive a reload.
        reusable_.push_back(cell);
    }
    rows_.clear();
    selectedRow_ = -1;
    const int count = dataSource_ ? dataSource_->numberOfRowsInSection(*this, 0) : 0;
    for (int row = 0; row < count; ++row) {
        TableCell* cell = dataSource_->cellForRowAtIndexPath(*this, row);
        if (!cell) {
            continue;
        }
        // Covers a data source that returns a waiting cell without dequeuing it; the cell would
        // otherwise be on show and still on offer for reuse.
        std::erase(reusable_, cell);
        cell->setSeparatorVisible(separatorStyle_ == SeparatorStyle::singleLine);
        rows_.push_back(cell);
        layout_->insertWidget(row, cell);
        cell->show();
    }
    // A second pass, so that rows_ is complete when the delegate is asked and it can look up any
    // row. Without a delegate each row is 44 high.
    for (int row = 0; row < numberOfRows(); ++row) {
        rows_[static_cast<size_t>(row)]->setRowHeight(
            delegate_ ? delegate_->heightForRowAtIndexPath(*this, row) : 44);
    }
}

TableCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    auto reusable = std::find_if(reusable_.begin(), reusable_.end(), [&](TableCell* cell) {
        return cell->reuseIdentifier() == identifier;
    });
    if (reusable != reusable_.end()) {
        TableCell* cell = *reusable;
        reusable_.erase(reusable);
        return cell;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) {
        return nullptr;
    }
    TableCell* cell = factory->second();
    cell->setParent(content_);
    // Connected once, when the cell is made, and bound to the cell rather than a row, since reuse
    // can give it another row.
    connect(cell, &TableCell::tapped, this, [this, cell] { rowTapped(cell); });
    return cell;
}

TableCell* TableView::cellForRowAtIndexPath(int row) const {
    return row >= 0 && row < numberOfRows() ? rows_[static_cast<size_t>(row)] : nullptr;
}

std::vector<int> TableView::indexPathsForSelectedRows() const {
    return selectedRow_ >= 0 ? std::vector<int>{selectedRow_} : std::vector<int>{};
}

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // Nested pairs animate once, at the outermost end: from depth 2 the count falls to 1 and
    // returns, then to 0 and goes on.
    if (updateDepth_ > 0 && --updateDepth_ > 0) {
        return;
    }
    if (!delegate_) {
        return;
    }
    for (int row = 0; row < numberOfRows(); ++row) {
        TableCell* cell = rows_[static_cast<size_t>(row)];
        const int height = delegate_->heightForRowAtIndexPath(*this, row);
        if (height != cell->rowHeight()) {
            ui::animateProperty(cell, "rowHeight", height,
                                {kRowAnimationMs, 0, QEasingCurve::InOutQuad});
        }
    }
}

void TableView::rowTapped(TableCell* cell) {
    const auto found = std::find(rows_.begin(), rows_.end(), cell);
    if (found == rows_.end()) {
        return;
    }
    const int row = static_cast<int>(found - rows_.begin());
    if (selectedRow_ >= 0 && selectedRow_ != row) {
        const int previous = selectedRow_;
        // Cleared before the delegate is told, so heights it asks for meanwhile count no row as
        // selected. Tapping the selected row again skips this block: taps on 3, 3 and 5 report
        // select 3, select 3, deselect 3, select 5.
        selectedRow_ = -1;
        if (delegate_) {
            delegate_->didDeselectRowAtIndexPath(*this, previous);
        }
    }
    selectedRow_ = row;
    if (delegate_) {
        delegate_->didSelectRowAtIndexPath(*this, row);
    }
}

}  // namespace velora
