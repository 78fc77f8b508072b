#pragma once
// A row of the music catalogue: the track's image, title and length, and — shown while the row
// is expanded and playing — the animated equaliser and the use button with its caption. The row's
// top 90 points hold the track, the 60 below the expanded part. GUI thread only.
#include <QLabel>
#include <QPointer>

#include "music/AnimatedImageView.h"
#include "music/TableView.h"
#include "ui/ToolButton.h"

namespace velora {

class tableViewCell : public TableCell {
    Q_OBJECT

  public:
    static constexpr char kReuseIdentifier[] = "tableViewCell";
    static constexpr int kCollapsedHeight = 90;
    static constexpr int kExpandedHeight = 150;

    explicit tableViewCell(QWidget* parent = nullptr);

    QPointer<QLabel> songImgView;
    QPointer<QLabel> songNameLbl;
    QPointer<QLabel> timeLbl;
    QPointer<ui::ToolButton> startMusicBtn;  // its tag is the row
    QPointer<AnimatedImageView> gifImageView;
    QPointer<QLabel> startLbl;  // the use button's caption, corners curved

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace velora
