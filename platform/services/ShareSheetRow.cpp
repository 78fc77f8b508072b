/*
 * Paints a full-width button by hand. The constructor gives the title to the button base class and
 * keeps the icon, and paintEvent draws both according to the pressed, enabled and focused state.
 * The size hint and size policy hold the height while the layout may stretch the width.
 */
#include "platform/services/ShareSheetRow.h"

#include "ui/Theme.h"

#include <QPainter>

namespace velora::platform {
namespace {

constexpr int rowHeight = 54;
constexpr int tileSide = 36;
constexpr int inset = 16;

}  // namespace

ShareSheetRow::ShareSheetRow(const QPixmap& icon, const QString& title, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Tab can focus the row but a mouse click does not, so clicking leaves the focus ring where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ShareSheetRow::sizeHint() const {
    return {260, rowHeight};
}

void ShareSheetRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (isDown()) {
        painter.fillRect(rect(), ui::theme::separator);
    }
    const QRectF tile(inset, (height() - tileSide) / 2.0, tileSide, tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? ui::theme::highlight : ui::theme::separator);
    painter.drawRoundedRect(tile, 10, 10);
    // Trimming 8 from each side of the 36-wide tile leaves 20 x 20 for the icon.
    painter.drawPixmap(tile.adjusted(8, 8, -8, -8).toRect(), icon_);

    QFont title = font();
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(isEnabled() ? ui::theme::primaryText : ui::theme::secondaryText);
    // The tile ends at x = 52, so in a 260-wide row the title starts at 66 and is elided beyond
    // 178 pixels.
    const QRect textArea(static_cast<int>(tile.right()) + 14, 0,
                         width() - static_cast<int>(tile.right()) - 14 - inset, height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
    if (hasFocus()) {
        painter.setPen(QPen(ui::theme::highlight, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Pulled in by 2 so that the widget's edge does not clip the 1.5-wide stroke.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
}

}  // namespace velora::platform
