/*
 * Builds a catalogue row's parts once and places them again at each resize. The constructor
 * creates the labels, the equaliser and the use button, and leaves the lower part hidden.
 * resizeEvent() works out positions from the width and the two fixed row heights, not from the
 * current height, so nothing shifts while the height is animated.
 */
#include "music/tableViewCell.h"

#include <QResizeEvent>

#include "ui/Theme.h"

namespace velora {
namespace {

constexpr int kMargin = 16;
constexpr int kImageSide = 64;
constexpr QSize kUseButtonSize{132, 34};
constexpr QSize kEqualiserSize{96, 48};

}  // namespace

tableViewCell::tableViewCell(QWidget* parent) : TableCell(kReuseIdentifier, parent) {
    setRowHeight(kCollapsedHeight);
    songImgView = new QLabel(this);
    songImgView->setScaledContents(true);
    songImgView->setFixedSize(kImageSide, kImageSide);

    songNameLbl = new QLabel(this);
    QFont titleFont = songNameLbl->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    songNameLbl->setFont(titleFont);
    songNameLbl->setStyleSheet(QStringLiteral("color: #111318;"));

    timeLbl = new QLabel(this);
    QFont timeFont = timeLbl->font();
    timeFont.setPixelSize(14);
    timeLbl->setFont(timeFont);
    timeLbl->setStyleSheet(QStringLiteral("color: #5b6170;"));

    gifImageView = new AnimatedImageView(this);
    gifImageView->setFixedSize(kEqualiserSize);

    startLbl = new QLabel(tr("Use this track"), this);
    startLbl->setAlignment(Qt::AlignCenter);
    startLbl->setFixedSize(kUseButtonSize);
    startLbl->setStyleSheet(QStringLiteral("background: %1; color: #ffffff; font-weight: 700;"
                                           "font-size: 15px; border-radius: 15px;")
                                .arg(ui::theme::highlight.darker(115).name()));

    // The button lies over its caption and takes the taps; the caption is what shows.
    startMusicBtn = new ui::ToolButton(this);
    startMusicBtn->setFixedSize(kUseButtonSize);
    startMusicBtn->setCornerRadius(15);
    startMusicBtn->setCursor(Qt::PointingHandCursor);
    // The caption is a separate label, so the button needs its text as a name for screen readers.
    startMusicBtn->setAccessibleName(startLbl->text());
    startMusicBtn->raise();

    for (QWidget* expanded : {static_cast<QWidget*>(startMusicBtn), static_cast<QWidget*>(startLbl),
                              static_cast<QWidget*>(gifImageView)}) {
        // The explicit hide() matters: Qt shows other children along with their parent.
        expanded->hide();
    }
}

void tableViewCell::resizeEvent(QResizeEvent* event) {
    TableCell::resizeEvent(event);
    const int width = event->size().width();
    // (90 - 64) / 2 = 13 points above and below the image in a collapsed row.
    const int imageTop = (kCollapsedHeight - kImageSide) / 2;
    songImgView->move(kMargin, imageTop);
    const int textLeft = kMargin + kImageSide + 14;
    // Text starts at 16 + 64 + 14 = 94, so a row 390 wide leaves it 280; a row narrower than 110
    // gets 0, not a negative width.
    const int textWidth = std::max(0, width - textLeft - kMargin);
    songNameLbl->setGeometry(textLeft, imageTop + 6, textWidth, 24);
    timeLbl->setGeometry(textLeft, imageTop + 34, textWidth, 20);
    // 90 + 60 / 2 - 4 = 116, so the equaliser spans 92 to 140 and the button 99 to 133, both
    // beyond the edge of a collapsed row.
    const int lowerMiddle = kCollapsedHeight + (kExpandedHeight - kCollapsedHeight) / 2 - 4;
    gifImageView->move(kMargin, lowerMiddle - kEqualiserSize.height() / 2);
    const QPoint useButton(width - kMargin - kUseButtonSize.width(),
                           lowerMiddle - kUseButtonSize.height() / 2);
    startLbl->move(useButton);
    startMusicBtn->move(useButton);
}

}  // namespace velora
