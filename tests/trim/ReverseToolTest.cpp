// The reverse tool in the editor: one tap pauses the preview and, a moment later, marks the tool
// and applies the reversal, which the preview plays at once while its clip renders behind the
// screen; that clip becomes the current one; a render that fails says why and keeps the edit.

#include "../editor/EditorHarness.h"
#include "editing/EditingSession.h"
#include "editor/Toast.h"
#include "operations/WorkingFiles.h"
#include "support/ClipReader.h"
#include "ui/BottomConstraint.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velora::editor::testing {
namespace {

constexpr int kWaitMs = 120000;

class ReverseToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reversal's temporary working files go to this test's own folder.
        std::filesystem::create_directories(harness.scratch.file("tmp"));
        harness.environment.set("TMPDIR", harness.scratch.file("tmp"));
        clip = harness.makeClip("clip.mp4", 1.0);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }
    ui::ProgressOverlay& overlay() { return harness.window.progressOverlay(); }
    bool previewShown() const {
        return editor->vcPlayer->view()->parentWidget() == editor->playerView;
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

TEST_F(ReverseToolTest, TheReversedClipBecomesTheCurrentOne) {
    const std::shared_ptr<PreviewPlayer> before = editor->player;
    QTest::mouseClick(editor->reverseBtn, Qt::LeftButton);
    // At once: the preview paused, no overlay; the tool bar waits.
    EXPECT_FALSE(before->isPlaying());
    EXPECT_FALSE(overlay().isShown());
    EXPECT_FALSE(editor->reverseBtn->isSelected());
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);

    ASSERT_TRUE(QTest::qWaitFor([this] { return editor->reverseBtn->isSelected(); }, kWaitMs));
    // The reversal is applied with the tool bar's change and plays at once.
    ASSERT_EQ(editor->session().list().edits.size(), 1u);
    EXPECT_TRUE(previewShown());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_TRUE(editor->player->isPlaying());
    EXPECT_FALSE(overlay().isShown());
    ASSERT_TRUE(harness.waitForRender(kWaitMs));

    // A clip with sound ends as Documents/newVideo.mp4, its frames backwards.
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::newVideo()));
    std::vector<fixtures::DecodedFrame> frames =
        fixtures::readVideoFrames(workingfiles::newVideo());
    ASSERT_EQ(frames.size(), 30u);
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].index, 29 - static_cast<int>(k)) << k;
    }
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(editor->player, editor->vcPlayer->player());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_TRUE(editor->player->isPlaying());
    EXPECT_FALSE(editor->toast()->isShowing());
}

TEST_F(ReverseToolTest, AFailedReversalSaysWhyAndKeepsTheClip) {
    // The clip turns into something no decoder reads after the editor opened it.
    std::ofstream(clip, std::ios::trunc) << "not a movie any more\n";
    const QUrl before = editor->currentURL;
    QTest::mouseClick(editor->reverseBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor->reverseBtn->isSelected(); }, kWaitMs));
    ASSERT_TRUE(harness.waitForRender(kWaitMs));

    EXPECT_EQ(editor->currentURL, before);
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_TRUE(editor->toast()->text().contains("could not be made"))
        << editor->toast()->text().toStdString();
    EXPECT_TRUE(previewShown());
    EXPECT_FALSE(std::filesystem::exists(workingfiles::newVideo()));
    // The edit stays applied: undo takes it back to the clip as it was.
    ASSERT_TRUE(editor->canUndo());
    editor->undoEdit();
    EXPECT_TRUE(editor->session().list().edits.empty());
    EXPECT_EQ(editor->vcPlayer->player()->url(), before);
}

}  // namespace
}  // namespace velora::editor::testing
