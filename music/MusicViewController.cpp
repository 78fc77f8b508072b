/*
 * Shows the bundled tracks in two tabbed lists, lets the user preview one by opening its row, and
 * hands the chosen title to the delegate. The table calls back into this class for its rows,
 * heights and selections, and shownList() decides which list they read. The open row is tracked by
 * two fields that change together when a row is tapped: selectionIndex, -1 for none, and
 * isGIFShow, which is true while no row is open. Code that changes them does so before the table
 * is reloaded or updated, because the row callbacks read them.
 */
#include "music/MusicViewController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "media/Asset.h"
#include "music/SystemColors.h"
#include "music/tableViewCell.h"
#include "ui/CentredContent.h"
#include "ui/Images.h"
#include "ui/Tags.h"
#include "ui/Theme.h"

namespace velora {
namespace {

const QColor kInk(17, 19, 24);
const QColor kMutedInk(138, 143, 156);
constexpr char kAnimation[] = "musicanimate";
// The catalogue's widest: its rows read as a list, not as a banner across a desktop window.
constexpr int catalogueMaximumWidthPx = 720;

// SourceIn keeps the image's own alpha and replaces its colour, so the shape survives in the new
// tint. Painting on the copy detaches it, and the caller's pixmap stays as it was.
QPixmap tinted(const QPixmap& image, const QColor& color) {
    QPixmap result = image;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

// Both columns grow in the same step, so one index means the same row in each; shownList()'s
// readers depend on that.
music listOf(CatalogueList list) {
    music record;
    for (const CatalogueTrack& track : catalogueTracks(list)) {
        record.musicImgArr << QString::fromStdString(track.imageName);
        record.musicTextArr << QString::fromStdString(track.title);
    }
    return record;
}

ui::ToolButton* makeTab(const QString& title, QWidget* parent) {
    auto* tab = new ui::ToolButton(parent);
    tab->setText(title);
    QFont font = tab->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    tab->setFont(font);
    tab->setTitleColor(ui::ToolButton::State::Normal, kMutedInk);
    tab->setTitleColor(ui::ToolButton::State::Selected, kInk);
    tab->setFixedHeight(44);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tab;
}

}  // namespace

// Rounds to the nearest whole second, so 12.4 becomes "00:12". A NaN, which cellForRowAtIndexPath
// passes when it has no duration, gives empty text.
QString durationText(double seconds) {
    if (!std::isfinite(seconds)) {
        return {};
    }
    return QStringLiteral("00:") + QString::number(std::lround(seconds));
}

MusicViewController::MusicViewController(ResourceBundle bundle, QWidget* parent)
    : ui::ViewController(parent), bundle_(std::move(bundle)) {
    setObjectName(QStringLiteral("MusicViewController"));
}

MusicViewController::~MusicViewController() = default;

// The order matters: buildLayout() creates the table and tabs used below it, and the lists are
// filled before the table gets a data source that reads them.
void MusicViewController::viewDidLoad() {
    fillCatalogue();
    buildLayout();
    tableView->setDelegate(this);
    tableView->setDataSource(this);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::none);
    musicBtn->setSelected(true);
}

// Each appearance starts with no row open. The fields are reset before the reload because
// showExpanded() is driven by selectionIndex as cells are filled.
void MusicViewController::viewWillAppear(bool) {
    isGIFShow = true;
    selectionIndex = -1;
    tableView->reloadData();
}

// Pausing keeps the player and its position, where stopPreview() would send it back to the start.
void MusicViewController::viewWillDisappear(bool) {
    if (audioPlayer) {
        audioPlayer->pause();
    }
}

void MusicViewController::buildLayout() {
    setStyleSheet(QStringLiteral("#MusicViewController { background: #ffffff; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* topBar = new QWidget(this);
    topBar->setFixedHeight(56);
    auto* topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(8, 6, 8, 6);
    auto* back = new ui::ToolButton(topBar);
    back->setImage(ui::ToolButton::State::Normal,
                   tinted(ui::imageNamed(QStringLiteral("icon_back")), kInk)
                       .scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    back->setFixedSize(44, 44);
    back->setAccessibleName(tr("Back"));
    connect(back, &ui::ToolButton::clicked, this, [this, back] { backBtn(back); });
    auto* title = new QLabel(tr("Add Music"), topBar);
    QFont titleFont = title->font();
    titleFont.setPixelSize(19);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #111318;"));
    title->setAlignment(Qt::AlignCenter);
    topRow->addWidget(back);
    topRow->addWidget(title, 1);
    topRow->addSpacing(44);  // balances the back button so the title sits in the middle
    column->addWidget(topBar);

    // The tabs and the list keep a readable width, centred, in a wide window.
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    column->addWidget(body, 1);
    ui::keepContentCentred(body, catalogueMaximumWidthPx);

    auto* tabs = new QWidget(body);
    auto* tabGrid = new QGridLayout(tabs);
    tabGrid->setContentsMargins(12, 0, 12, 0);
    tabGrid->setHorizontalSpacing(12);
    tabGrid->setVerticalSpacing(0);
    musicBtn = makeTab(tr("Music"), tabs);
    funnyDialoBtn = makeTab(tr("Dialogues"), tabs);
    musicLineLbl = new FilledLabel(tabs);
    lineLbl = new FilledLabel(tabs);
    for (FilledLabel* line : {musicLineLbl.data(), lineLbl.data()}) {
        line->setFixedHeight(3);
    }
    // The starting colours match the tab that viewDidLoad() selects: black marks the chosen list,
    // light grey the other.
    musicLineLbl->setBackgroundColor(systemcolor::black);
    lineLbl->setBackgroundColor(systemcolor::lightGray);
    tabGrid->addWidget(musicBtn, 0, 0);
    tabGrid->addWidget(funnyDialoBtn, 0, 1);
    tabGrid->addWidget(musicLineLbl, 1, 0);
    tabGrid->addWidget(lineLbl, 1, 1);
    connect(musicBtn, &ui::ToolButton::clicked, this, [this] { musicBtnAction(musicBtn); });
    connect(funnyDialoBtn, &ui::ToolButton::clicked, this, [this] { dialoBtn(funnyDialoBtn); });
    bodyColumn->addWidget(tabs);
    bodyColumn->addSpacing(6);

    tableView = new TableView(body);
    tableView->setStyleSheet(QStringLiteral(
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 60); border-radius: 2px; }"));
    // The button is connected where the cell is made, not where it is filled, so a reused cell
    // does not gather a second connection and choose a track twice. The row is not captured, since
    // it changes with reuse; didTapEditButton() reads it from the button's tag at the click.
    tableView->registerCell(tableViewCell::kReuseIdentifier, [this]() -> TableCell* {
        auto* cell = new tableViewCell;
        ui::ToolButton* use = cell->startMusicBtn;
        connect(use, &ui::ToolButton::clicked, this, [this, use] { didTapEditButton(use); });
        return cell;
    });
    bodyColumn->addWidget(tableView, 1);
}

void MusicViewController::fillCatalogue() {
    // The order is fixed by shownList(): index 0 is dialogue, index 1 is music.
    musicArr = {listOf(CatalogueList::dialogue), listOf(CatalogueList::music)};
}

const music& MusicViewController::shownList() const {
    return musicArr.at(isDialo ? 0 : 1);
}

void MusicViewController::backBtn(QWidget*) {
    dismissViewController(true);
}

void MusicViewController::musicBtnAction(QWidget* sender) {
    selectTab(sender, funnyDialoBtn, systemcolor::lightGray, systemcolor::black,
              CatalogueList::music);
}

void MusicViewController::dialoBtn(QWidget* sender) {
    selectTab(sender, musicBtn, systemcolor::black, systemcolor::lightGray,
              CatalogueList::dialogue);
}

// The first colour goes to the line under the dialogue tab, the second to the one under the music
// tab. Tapping the tab already shown also comes through here, so it closes the open row and stops
// the preview.
void MusicViewController::selectTab(QWidget* sender, ui::ToolButton* otherTab,
                                    const QColor& lineColor, const QColor& musicLineColor,
                                    CatalogueList shown) {
    if (auto* tab = qobject_cast<ui::ToolButton*>(sender)) {
        tab->setSelected(true);
    }
    if (otherTab) {
        otherTab->setSelected(false);
    }
    lineLbl->setBackgroundColor(lineColor);
    musicLineLbl->setBackgroundColor(musicLineColor);
    isDialo = shown == CatalogueList::dialogue;
    // A row number belongs to the list it was tapped in; if 4 were kept, the reload would open row
    // 4 of the other list.
    selectionIndex = -1;
    isGIFShow = true;
    stopPreview();
    tableView->reloadData();
}

void MusicViewController::didTapEditButton(QWidget* sender) {
    chooseTrack(ui::tagOf(sender));
}

// A row outside the shown list, or a missing delegate, hands over nothing, but the screen is
// dismissed all the same.
void MusicViewController::chooseTrack(int row) {
    const QStringList& titles = shownList().musicTextArr;
    if (delegate && row >= 0 && row < titles.size()) {
        delegate->addMusicTrack(titles.at(row));
    }
    dismissViewController(false);
}

void MusicViewController::playPreview(const QString& title) {
    const std::optional<std::string> path =
        bundle_.pathForResource(title.toStdString(), kCatalogueTrackType);
    if (!path) {
        return;
    }
    std::unique_ptr<AudioFilePlayer> player =
        AudioFilePlayer::create(QString::fromStdString(*path));
    if (!player) {
        return;
    }
    // The old player is replaced only once the new one exists; a title with no file, or one that
    // cannot be played, returns earlier and leaves it in place.
    audioPlayer = std::move(player);
    audioPlayer->play();
}

void MusicViewController::stopPreview() {
    if (audioPlayer) {
        audioPlayer->stop();
    }
}

// The one place that switches a row's look, used both for taps and for filling cells. Closing
// passes a null image, which clears the view, so a row holds a running animation only while it is
// open.
void MusicViewController::showExpanded(tableViewCell& cell, bool expanded) {
    cell.setBackgroundColor(expanded ? systemcolor::lightGray : systemcolor::clear);
    cell.startMusicBtn->setVisible(expanded);
    cell.startLbl->setVisible(expanded);
    cell.gifImageView->setVisible(expanded);
    cell.gifImageView->setAnimatedImage(expanded ? animatedImageNamed(kAnimation) : nullptr);
}

int MusicViewController::numberOfRowsInSection(TableView&, int) {
    return static_cast<int>(shownList().musicImgArr.size());
}

// A dequeued cell may still show another row, so everything that depends on the row is set again
// here, including the tag that chooseTrack() relies on and the open or closed look.
TableCell* MusicViewController::cellForRowAtIndexPath(TableView& table, int row) {
    auto* cell = static_cast<tableViewCell*>(
        table.dequeueReusableCellWithIdentifier(tableViewCell::kReuseIdentifier));
    const music& list = shownList();
    const QString title = list.musicTextArr.at(row);
    // Stays NaN when the file is not found or does not open, which leaves the time label empty.
    double seconds = std::nan("");
    if (const auto path = bundle_.pathForResource(title.toStdString(), kCatalogueTrackType)) {
        if (const auto asset = media::Asset::open(*path)) {
            seconds = asset->duration().seconds();
        }
    }
    cell->songImgView->setPixmap(ui::imageNamed(list.musicImgArr.at(row)));
    cell->songNameLbl->setText(title);
    cell->timeLbl->setText(durationText(seconds));
    cell->startMusicBtn->setTag(row);
    showExpanded(*cell, row == selectionIndex);
    return cell;
}

// Being selected is not enough for the tall height: a row closed by a second tap may still be
// selected, and isGIFShow is then true again, which gives the collapsed height.
int MusicViewController::heightForRowAtIndexPath(TableView& table, int row) {
    const std::vector<int> selected = table.indexPathsForSelectedRows();
    if (std::find(selected.begin(), selected.end(), row) != selected.end()) {
        return isGIFShow ? tableViewCell::kCollapsedHeight : tableViewCell::kExpandedHeight;
    }
    return tableViewCell::kCollapsedHeight;
}

// Works as a toggle. With nothing open, tapping row 3 opens it, starts its preview and sets
// selectionIndex to 3; if row 3 is then reported selected again, it closes, the sound stops and
// the index returns to -1. Without a cell for the row, neither field changes.
void MusicViewController::didSelectRowAtIndexPath(TableView& table, int row) {
    if (auto* cell = static_cast<tableViewCell*>(table.cellForRowAtIndexPath(row))) {
        if (isGIFShow) {
            showExpanded(*cell, true);
            playPreview(shownList().musicTextArr.at(row));
            isGIFShow = false;
            selectionIndex = row;
        } else {
            showExpanded(*cell, false);
            stopPreview();
            isGIFShow = true;
            selectionIndex = -1;
        }
    }
    // The fields are settled by now, so a height asked for during this update is already the new
    // one.
    table.beginUpdates();
    table.endUpdates();
}

// Setting isGIFShow back to true is what makes the next selection open its row; left false, that
// tap would take the closing branch.
void MusicViewController::didDeselectRowAtIndexPath(TableView& table, int row) {
    if (auto* cell = static_cast<tableViewCell*>(table.cellForRowAtIndexPath(row))) {
        showExpanded(*cell, false);
        stopPreview();
        isGIFShow = true;
    }
    table.beginUpdates();
    table.endUpdates();
}

}  // namespace velora
