// The editor's music tool on real clips and the real catalogue: the catalogue's choice and the
// library picker's each apply the music at once, without the overlay, and its render becomes the
// current clip in the background; a cancelled picker and the back button leave the clip as it
// was; a render that fails says why and keeps the edit.

#include "EditorHarness.h"
#include "editing/EditingSession.h"
#include "editor/Toast.h"
#include "music/MusicViewController.h"
#include "music/tableViewCell.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace velora::editor::testing {
namespace {

class MusicToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered before any test picks the catalogue, which is expected to come up as the
        // window's top screen.
        harness.screens.registerScreen(ui::ScreenId::MusicViewController, [] {
            return std::make_unique<MusicViewController>(ResourceBundle::mainBundle());
        });
        clip = harness.makeClip("clip.mp4");
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }

    // The music tool's choice `tag` (100 the library, 101 the catalogue), as a finger picks it.
    void choose(int tag) {
        QTest::mouseClick(editor->musicBtn, Qt::LeftButton);
        ASSERT_TRUE(editor->musicToolView->isVisible());
        auto* choice = qobject_cast<QPushButton*>(ui::viewWithTag(editor->musicToolView, tag));
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(choice, Qt::LeftButton);
        EXPECT_FALSE(editor->musicToolView->isVisible());
    }
    ui::ProgressOverlay& overlay() { return harness.window.progressOverlay(); }
    bool waitForTheOperation() { return harness.waitForRender(); }
    // Applied at once: no overlay, the preview plays the list with the music, undo offered.
    void expectAppliedAtOnce() {
        EXPECT_FALSE(overlay().isShown());
        ASSERT_EQ(editor->session().list().edits.size(), 1u);
        EXPECT_EQ(editing::editKind(editor->session().list().edits.back()),
                  editing::EditKind::music);
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        EXPECT_TRUE(harness.previewPlayer()->isPlaying());
        EXPECT_TRUE(editor->canUndo());
    }
    void expectUnchanged() {
        EXPECT_FALSE(overlay().isShown());
        EXPECT_EQ(editor->currentURL, fileUrl(clip));
        ASSERT_TRUE(harness.previewPlayer());
        EXPECT_EQ(harness.previewPlayer()->url(), fileUrl(clip));
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

}  // namespace

TEST_F(MusicToolTest, ACatalogueTrackGoesUnderTheClipAndBecomesTheCurrentClip) {
    choose(101);
    auto* catalogue = dynamic_cast<MusicViewController*>(harness.window.topViewController());
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->delegate, editor);

    QTest::mouseClick(
        dynamic_cast<tableViewCell*>(catalogue->tableView->cellForRowAtIndexPath(0))->songNameLbl,
        Qt::LeftButton);
    auto* row = dynamic_cast<tableViewCell*>(catalogue->tableView->cellForRowAtIndexPath(0));
    QTest::mouseClick(row->startMusicBtn, Qt::LeftButton);
    // Applied at once, and the catalogue has closed itself.
    expectAppliedAtOnce();
    EXPECT_EQ(harness.window.topViewController(), editor);
    EXPECT_EQ(editor->mutableVideoURL, fileUrl(workingfiles::finalVideo()));

    ASSERT_TRUE(waitForTheOperation());
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::newVideo()));
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_TRUE(harness.previewPlayer()->isPlaying());
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 2.0, 0.05);
    EXPECT_NEAR(trackSeconds(editor->currentURL, media::MediaType::audio), 2.0, 0.05);
    const fixtures::DecodedAudio sound =
        fixtures::readAudio(editor->currentURL.toLocalFile().toStdString());
    EXPECT_GT(fixtures::rmsLevel(sound.samples.at(0)), 0.02);
    EXPECT_NE(std::lround(middleFrequency(editor->currentURL)), 440) << "not the clip's own sound";
}

TEST_F(MusicToolTest, ASongFromTheLibraryPickerGoesUnderTheClip) {
    const std::string songPath = harness.makeSong(1000);
    const QString home = harness.useOwnHome();

    choose(100);
    QPointer<QFileDialog> picker = editor->mediaPicker;
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(picker->nameFilters().join(' ').contains("*.mp3"));
    EXPECT_EQ(picker->directory().absolutePath(), home + "/Music");
    picker->selectFile(QString::fromStdString(songPath));
    static_cast<QDialog*>(picker.data())->accept();  // the Open button
    EXPECT_FALSE(picker && picker->isVisible());
    expectAppliedAtOnce();

    ASSERT_TRUE(waitForTheOperation());
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::newVideo()));
    EXPECT_NEAR(middleFrequency(editor->currentURL), 1000, 10);  // the song, looped
    EXPECT_NEAR(trackSeconds(editor->currentURL, media::MediaType::audio), 2.0, 0.05);
}

TEST_F(MusicToolTest, CancellingOrGoingBackChangesNothing) {
    choose(100);
    ASSERT_TRUE(editor->mediaPicker);
    editor->mediaPicker->reject();
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));

    // Goes on with the same editor, which also shows that a cancelled picker leaves the tool
    // usable.
    choose(101);
    auto* catalogue = dynamic_cast<MusicViewController*>(harness.window.topViewController());
    ASSERT_NE(catalogue, nullptr);
    catalogue->backBtn(nullptr);
    EXPECT_EQ(harness.window.topViewController(), editor);
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
}

TEST_F(MusicToolTest, AFailedRenderSaysWhyAndKeepsTheEditAndTheClip) {
    // A song with no sound in it, and a catalogue title that is not there.
    fixtures::ClipSpec silent;
    silent.withAudio = false;
    const std::string soundless = harness.scratch.file("soundless.mp4");
    fixtures::makeClip(soundless, silent);

    editor->startMusicOperation(fileUrl(soundless));
    expectAppliedAtOnce();
    ASSERT_TRUE(waitForTheOperation());
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_TRUE(editor->toast()->text().contains("sound")) << editor->toast()->text().toStdString();
    EXPECT_EQ(editor->currentURL, fileUrl(clip)) << "no render to make current";
    EXPECT_FALSE(editor->isCurrentClipOfList());
    EXPECT_EQ(editor->session().list().edits.size(), 1u) << "the edit stays applied";
    EXPECT_TRUE(editor->canUndo());
    editor->undoEdit();
    expectUnchanged();

    editor->addMusicTrack(QStringLiteral("No Such Track"));
    EXPECT_TRUE(editor->toast()->text().contains("No Such Track"));
    expectUnchanged();
}

}  // namespace velora::editor::testing
