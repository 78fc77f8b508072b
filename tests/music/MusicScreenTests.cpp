// The music catalogue screen on real widgets: rows and tabs, expanding and collapsing with the
// preview, the use and back buttons, returning to the screen, and its images.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "media/Asset.h"
#include "music/MusicViewController.h"
#include "music/SystemColors.h"
#include "music/tableViewCell.h"
#include "support/ClipReader.h"
#include "ui/Animation.h"
#include "ui/Images.h"
#include "ui/MainWindow.h"

namespace fs = std::filesystem;
using namespace velora;

namespace {

// The editor's part: presents the catalogue and records what it hands over.
class Presenter : public ui::ViewController, public addMusic {
  public:
    // One hand-over as the presenter saw it: the track's name, and whether the catalogue was still
    // presented at that moment.
    struct Call {
        QString name;
        bool catalogueStillShown;
    };
    // The presented controller is looked up inside the call itself, so the record tells whether
    // the hand-over came before the dismissal; looking it up after the tap could not show that
    // order.
    void addMusicTrack(const QString& name) override {
        received.push_back({name, presentedViewController() != nullptr});
    }
    std::vector<Call> received;
};

// Qt destroys an object given to deleteLater only when its DeferredDelete event is handled.
// Sending those events for all objects (the null receiver) carries out the deletion at once, so a
// test can then expect its QPointer to the screen to be null.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives each test a shown window whose root is the presenter, with a new catalogue screen on top
// of it. The helpers read the state from the widgets themselves, and some of them check it as they
// read.
class MusicScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With instant animations the tests can check rows and presentation straight after a tap,
        // without waiting. The setting is not held by the fixture, so TearDown has to put it back.
        ui::setAnimationsInstant(true);
        presenter = new Presenter;
        window.setRootViewController(presenter);
        window.show();
        open(ResourceBundle::mainBundle());
    }
    void TearDown() override { ui::setAnimationsInstant(false); }

    // Also called in mid-test once the earlier screen has been dismissed, to start again with a
    // new screen or another bundle. It returns void because ASSERT_TRUE needs that, and a failure
    // there leaves only this function.
    void open(ResourceBundle bundle) {
        screen = new MusicViewController(std::move(bundle));
        screen->delegate = presenter;
        ASSERT_TRUE(presenter->presentViewController(screen, false));
    }

    // Looks the row up anew on each call. ASSERT cannot be used in a function that returns a
    // value, hence the EXPECT.
    tableViewCell& cell(int row) {
        auto* found = dynamic_cast<tableViewCell*>(screen->tableView->cellForRowAtIndexPath(row));
        EXPECT_NE(found, nullptr) << "row " << row;
        return *found;
    }
    // A tap on the row's title, as a finger would give it.
    void tapRow(int row) { QTest::mouseClick(cell(row).songNameLbl, Qt::LeftButton); }

    // Reads a row's state and checks that everything else about the row agrees with it: colour,
    // height and animation. isVisibleTo the cell asks only about the widgets' own hidden state, so
    // a window that is covered or not shown makes no difference.
    bool isExpanded(int row) {
        tableViewCell& c = cell(row);
        const bool shown = c.startMusicBtn->isVisibleTo(&c) && c.startLbl->isVisibleTo(&c) &&
                           c.gifImageView->isVisibleTo(&c);
        // Spelt out instead of taken as the opposite of shown: with one or two of the three
        // widgets visible both values are false, and the check below fails.
        const bool hidden = !c.startMusicBtn->isVisibleTo(&c) && !c.startLbl->isVisibleTo(&c) &&
                            !c.gifImageView->isVisibleTo(&c);
        EXPECT_TRUE(shown || hidden) << "row " << row << " is half expanded";
        if (shown) {
            EXPECT_EQ(c.backgroundColor(), systemcolor::lightGray);
            EXPECT_EQ(c.rowHeight(), 150);
            EXPECT_NE(c.gifImageView->animatedImage(), nullptr);
        } else {
            EXPECT_EQ(c.backgroundColor(), systemcolor::clear);
            EXPECT_EQ(c.rowHeight(), 90);
            EXPECT_EQ(c.gifImageView->animatedImage(), nullptr);
        }
        return shown;
    }
    // Visits every row, so comparing the result with {2} shows both that row 2 is expanded and
    // that no other row is, and each row goes through isExpanded's checks on the way.
    std::vector<int> expandedRows() {
        std::vector<int> rows;
        for (int row = 0; row < screen->tableView->numberOfRows(); ++row) {
            if (isExpanded(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    // The path is in the main bundle, whichever bundle the screen was opened with, and the title
    // must exist there because the result is dereferenced unchecked.
    QString trackPath(const QString& title) {
        return QString::fromStdString(
            *ResourceBundle::mainBundle().pathForResource(title.toStdString(), "mp3"));
    }
    // The player is tested first because the screen has none when a track could not be opened. The
    // path then tells this track's preview from one left over from another row.
    bool previewPlays(const QString& title) {
        return screen->audioPlayer && screen->audioPlayer->path() == trackPath(title) &&
               screen->audioPlayer->isPlaying();
    }
    // Takes the title from the list now shown, so the same row gives another title after a change
    // of tab.
    QString titleOf(int row) { return screen->shownList().musicTextArr.at(row); }

    ui::MainWindow window;
    Presenter* presenter = nullptr;
    // Turns null by itself when the screen is deleted, which is how the tests see that a closed
    // screen is really gone.
    QPointer<MusicViewController> screen;
};

}  // namespace

TEST(DurationTextTest, WholeSecondsAfterZeroMinutes) {
    const std::pair<double, const char*> cases[] = {
        {7.2, "00:7"},  {29.6, "00:30"},  {75.0, "00:75"}, {0.4, "00:0"},     {0.5, "00:1"},
        {9.5, "00:10"}, {59.49, "00:59"}, {8.07, "00:8"},  {125.5, "00:126"}, {std::nan(""), ""},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(durationText(seconds), QString::fromLatin1(text)) << seconds;
    }
}

TEST_F(MusicScreenTest, RowsShowTheShownListsImagesTitlesAndLengths) {
    ASSERT_EQ(screen->musicArr.size(), 2u);
    EXPECT_FALSE(screen->isDialo);
    EXPECT_TRUE(screen->musicBtn->isSelected());
    EXPECT_FALSE(screen->funnyDialoBtn->isSelected());
    EXPECT_EQ(screen->tableView->separatorStyle(), TableView::SeparatorStyle::none);
    const QRegularExpression lengthFormat(QStringLiteral("^00:\\d+$"));

    // The music list comes first because a new screen opens on it; only the dialogue list needs a
    // click on its tab.
    for (const auto list : {CatalogueList::music, CatalogueList::dialogue}) {
        if (list == CatalogueList::dialogue) {
            QTest::mouseClick(screen->funnyDialoBtn, Qt::LeftButton);
        }
        const std::vector<CatalogueTrack> tracks = catalogueTracks(list);
        // The screen keeps the dialogue list at index 0 and the music list at index 1.
        const music& record = screen->musicArr.at(list == CatalogueList::dialogue ? 0 : 1);
        ASSERT_EQ(screen->tableView->numberOfRows(), static_cast<int>(tracks.size()));
        ASSERT_EQ(record.musicTextArr.size(), record.musicImgArr.size());
        for (int row = 0; row < static_cast<int>(tracks.size()); ++row) {
            SCOPED_TRACE(tracks[static_cast<size_t>(row)].title);
            const CatalogueTrack& track = tracks[static_cast<size_t>(row)];
            EXPECT_EQ(record.musicTextArr.at(row).toStdString(), track.title);
            EXPECT_EQ(record.musicImgArr.at(row).toStdString(), track.imageName);
            tableViewCell& c = cell(row);
            EXPECT_EQ(c.songNameLbl->text().toStdString(), track.title);
            // Compared as QImage, which has an equality operator over the pixels; QPixmap has
            // none.
            EXPECT_EQ(c.songImgView->pixmap().toImage(),
                      ui::imageNamed(QString::fromStdString(track.imageName)).toImage());
            const auto asset = media::Asset::open(trackPath(c.songNameLbl->text()).toStdString());
            ASSERT_TRUE(asset);
            // The expected length is read from the sound file itself, so no number here depends on
            // the recordings.
            EXPECT_EQ(c.timeLbl->text(), durationText(asset->duration().seconds()));
            EXPECT_TRUE(lengthFormat.match(c.timeLbl->text()).hasMatch())
                << c.timeLbl->text().toStdString();
            // The tag carries the row number to the button's handler, so a wrong tag would hand
            // over another row's track.
            EXPECT_EQ(c.startMusicBtn->tag(), row);
            EXPECT_FALSE(isExpanded(row));
        }
    }
}

TEST_F(MusicScreenTest, TappingARowExpandsItAndPlaysTappingItAgainCollapsesIt) {
    tapRow(2);
    EXPECT_EQ(expandedRows(), std::vector<int>{2});
    // The flag is false while a row is expanded and true while none is.
    EXPECT_FALSE(screen->isGIFShow);
    EXPECT_EQ(screen->selectionIndex, 2);
    ASSERT_TRUE(previewPlays(titleOf(2)));
    const AudioFilePlayer* first = screen->audioPlayer.get();
    // Waits until playback has passed 0.05 s, which also gives the last check of this test its
    // meaning: a preview that merely resumed would stand beyond that point.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first->player().currentTime().seconds() > 0.05; }, 5000))
        << "the preview runs";
    QMovie* equaliser = cell(2).gifImageView->animatedImage();
    EXPECT_TRUE(equaliser->isValid());
    EXPECT_EQ(equaliser->state(), QMovie::Running);

    tapRow(2);
    EXPECT_TRUE(expandedRows().empty());
    EXPECT_TRUE(screen->isGIFShow);
    // -1 means that no row is chosen.
    EXPECT_EQ(screen->selectionIndex, -1);
    // Collapsing stops the preview but keeps the player object, so its state can still be read.
    ASSERT_TRUE(screen->audioPlayer);
    EXPECT_EQ(screen->audioPlayer->playbackState(), AudioFilePlayer::PlaybackState::stopped);

    tapRow(2);  // once more: expanded and playing again, from the start
    EXPECT_EQ(expandedRows(), std::vector<int>{2});
    EXPECT_TRUE(previewPlays(titleOf(2)));
    EXPECT_LT(screen->audioPlayer->player().currentTime().seconds(), 0.05);
}

TEST_F(MusicScreenTest, TappingAnotherRowMovesTheExpansionAndThePreview) {
    tapRow(1);
    tapRow(4);
    EXPECT_EQ(expandedRows(), std::vector<int>{4});
    EXPECT_EQ(screen->selectionIndex, 4);
    EXPECT_FALSE(screen->isGIFShow);
    EXPECT_TRUE(previewPlays(titleOf(4)));
    // The table keeps its own selection beside the screen's selectionIndex, and the two must name
    // the same row.
    EXPECT_EQ(screen->tableView->indexPathsForSelectedRows(), std::vector<int>{4});

    // A collapsed selected row gives way the same: the next row expands at the first tap.
    tapRow(4);
    tapRow(0);
    EXPECT_EQ(expandedRows(), std::vector<int>{0});
    EXPECT_TRUE(previewPlays(titleOf(0)));
}

TEST_F(MusicScreenTest, SwitchingTabsStopsThePreviewCollapsesAndShowsTheOtherList) {
    tapRow(3);
    ASSERT_TRUE(previewPlays(titleOf(3)));
    QTest::mouseClick(screen->funnyDialoBtn, Qt::LeftButton);
    EXPECT_TRUE(screen->isDialo);
    EXPECT_TRUE(screen->funnyDialoBtn->isSelected());
    EXPECT_FALSE(screen->musicBtn->isSelected());
    // Black marks the line of the chosen tab and light grey the other; the way back below expects
    // the two swapped.
    EXPECT_EQ(screen->lineLbl->backgroundColor(), systemcolor::black);
    EXPECT_EQ(screen->musicLineLbl->backgroundColor(), systemcolor::lightGray);
    EXPECT_EQ(screen->audioPlayer->playbackState(), AudioFilePlayer::PlaybackState::stopped);
    EXPECT_EQ(screen->selectionIndex, -1);
    EXPECT_TRUE(screen->isGIFShow);
    EXPECT_EQ(screen->tableView->numberOfRows(), 8);
    EXPECT_TRUE(expandedRows().empty());
    EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());

    tapRow(0);  // the first tap in the new list plays its own track
    EXPECT_EQ(expandedRows(), std::vector<int>{0});
    EXPECT_TRUE(
        previewPlays(QString::fromStdString(catalogueTracks(CatalogueList::dialogue)[0].title)));

    // The dialogue preview is still playing here, so this switch shows that leaving that tab stops
    // the sound as well.
    QTest::mouseClick(screen->musicBtn, Qt::LeftButton);
    EXPECT_FALSE(screen->isDialo);
    EXPECT_EQ(screen->lineLbl->backgroundColor(), systemcolor::lightGray);
    EXPECT_EQ(screen->musicLineLbl->backgroundColor(), systemcolor::black);
    EXPECT_EQ(screen->tableView->numberOfRows(), 12);
    EXPECT_TRUE(expandedRows().empty());
    EXPECT_FALSE(screen->audioPlayer->isPlaying());
}

TEST_F(MusicScreenTest, TheUseButtonHandsOverItsOwnRowOnceBeforeTheScreenCloses) {
    // playing is the row tapped open first, used the row whose button is then pressed; where they
    // differ, the name handed over must be that of used.
    struct Case {
        const char* name;
        CatalogueList list;
        int playing;
        int used;
    };
    const Case cases[] = {
        {"the playing row's button", CatalogueList::music, 5, 5},
        {"another row's button", CatalogueList::music, 2, 7},
        {"a dialogue line", CatalogueList::dialogue, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list == CatalogueList::dialogue) {
            QTest::mouseClick(screen->funnyDialoBtn, Qt::LeftButton);
        }
        tapRow(c.playing);
        const QString expected = titleOf(c.used);
        // A collapsed row hides its button, so only the expanded row's can be clicked with the
        // mouse; for another row the handler is called directly.
        if (c.playing == c.used) {
            QTest::mouseClick(cell(c.used).startMusicBtn, Qt::LeftButton);
        } else {
            screen->didTapEditButton(cell(c.used).startMusicBtn);  // its button, by its tag
        }
        // Exactly one call is expected, and the test must stop if there is none because the first
        // entry is read next.
        ASSERT_EQ(presenter->received.size(), 1u);
        EXPECT_EQ(presenter->received[0].name, expected);
        EXPECT_TRUE(presenter->received[0].catalogueStillShown);
        EXPECT_EQ(window.topViewController(), presenter);
        // The dismissed screen has already left the window but still exists until its deferred
        // deletion runs.
        runDeferredDeletes();
        EXPECT_TRUE(screen.isNull());
        // Each case counts its calls from zero and gets a new screen, which opens on the music
        // list with no row expanded.
        presenter->received.clear();
        open(ResourceBundle::mainBundle());
    }
}

TEST_F(MusicScreenTest, TheBackButtonClosesWithoutAChoice) {
    tapRow(1);
    // The handler is called directly with no sender, while a preview is playing.
    screen->backBtn(nullptr);
    EXPECT_TRUE(presenter->received.empty());
    EXPECT_EQ(window.topViewController(), presenter);
    runDeferredDeletes();
    EXPECT_TRUE(screen.isNull());
}

TEST_F(MusicScreenTest, TheScreenPausesWhenCoveredAndComesBackWithEveryRowCollapsed) {
    tapRow(6);
    ASSERT_TRUE(previewPlays(titleOf(6)));
    auto* cover = new ui::ViewController;
    ASSERT_TRUE(screen->presentViewController(cover, false));
    // Has to be read while the cover is up, since coming back resets the rows and the selection.
    EXPECT_EQ(screen->audioPlayer->playbackState(), AudioFilePlayer::PlaybackState::paused);
    ASSERT_TRUE(cover->dismissViewController(false));
    EXPECT_TRUE(expandedRows().empty());
    EXPECT_TRUE(screen->isGIFShow);
    EXPECT_EQ(screen->selectionIndex, -1);
    EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());
}

TEST_F(MusicScreenTest, ATrackThatCannotBePlayedStillExpandsItsRow) {
    // The catalogue's own files, but one of them spoilt.
    fixtures::ScratchDir folder;
    // Works on a copy so that the bundle the other tests read keeps its files.
    for (const auto& entry : fs::directory_iterator(ResourceBundle::mainBundle().directory())) {
        fs::copy(entry.path(), folder.path() + "/" + entry.path().filename().string());
    }
    const std::string spoilt = catalogueTracks(CatalogueList::music)[1].title;
    // The temporary stream is closed at the end of this statement, so the spoilt content is in the
    // file before the screen opens it.
    std::ofstream(folder.file(spoilt + ".mp3"), std::ios::trunc) << "not a song";
    screen->dismissViewController(false);
    open(ResourceBundle(folder.path()));

    // A length that cannot be read leaves the label empty instead of showing "00:0".
    EXPECT_EQ(cell(1).timeLbl->text(), QString());
    tapRow(1);
    EXPECT_EQ(expandedRows(), std::vector<int>{1});
    EXPECT_FALSE(screen->audioPlayer);
    tapRow(2);
    // previewPlays would fail here: it expects the main bundle's path, and this track comes from
    // the copied folder.
    EXPECT_TRUE(screen->audioPlayer && screen->audioPlayer->isPlaying());
}

TEST(MusicImagesTest, EveryRowImageAndTheEqualiserExist) {
    for (const CatalogueTrack& track : catalogueTracks()) {
        const QPixmap image = ui::imageNamed(QString::fromStdString(track.imageName));
        ASSERT_FALSE(image.isNull()) << track.imageName;
        EXPECT_EQ(image.size(), QSize(144, 144));
    }
    const std::unique_ptr<QMovie> equaliser = animatedImageNamed(QStringLiteral("musicanimate"));
    ASSERT_NE(equaliser, nullptr);
    EXPECT_EQ(equaliser->frameCount(), 16);
    ASSERT_TRUE(equaliser->jumpToFrame(0));
    const QImage first = equaliser->currentImage();
    EXPECT_EQ(first.size(), QSize(96, 48));
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "a transparent background";
    // Frame 8 is half-way through the 16, to be compared with the first.
    ASSERT_TRUE(equaliser->jumpToFrame(8));
    EXPECT_NE(equaliser->currentImage(), first) << "the bars move";
    EXPECT_EQ(animatedImageNamed(QStringLiteral("nothing-of-that-name")), nullptr);
}

namespace velora {
namespace {

// The list fills the window up to 720 and then stops growing. At 390 it must be 389 or 390 wide;
// at 1600 it must be 719 or 720, with its left edge near (1600 - 720) / 2 = 440.
TEST_F(MusicScreenTest, InAWideWindowTheListKeepsAReadableWidthCentred) {
    for (const QSize size : {QSize(390, 844), QSize(1600, 900)}) {
        window.resize(size);
        // The new size may reach the screen only through later events, so the test waits for it
        // and then lets the pending layout work run before measuring.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->width() == size.width(); }, 5000));
        QCoreApplication::processEvents();
        const int listWidth = screen->tableView->width();
        EXPECT_LE(listWidth, 720) << size.width();
        EXPECT_GE(listWidth, std::min(size.width(), 720) - 1) << size.width();
        // Mapped to the screen's coordinates, because the table's own x is relative to its direct
        // parent, which need not be the screen.
        const int left = screen->tableView->mapTo(screen, QPoint(0, 0)).x();
        EXPECT_NEAR(left, (screen->width() - listWidth) / 2, 1) << "centred";
    }
}

}  // namespace
}  // namespace velora
