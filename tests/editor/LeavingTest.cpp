// Nothing is lost without a word: leaving the editor (Back, Escape, closing the window) with
// edits not saved asks first, closing the window during a render asks whether to stop it, a
// discarded speed is never applied later, and the keys reach the overlay's Cancel while Save
// waits for a render.

#include "EditorHarness.h"
#include "editor/Toast.h"
#include "operations/WorkingFiles.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kQuarter = 0;  // "0.25"
constexpr int kHalf = 1;     // "0.50"

enum class Way { back, escape, closeWindow };

class LeavingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4");
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }

    // An applied edit: the whole clip trimmed (a quick copy, but a new current clip).
    void applyAnEdit() {
        QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
        QTest::mouseClick(editor->trimView->findChild<QWidget*>("trimDone"), Qt::LeftButton);
        ASSERT_TRUE(harness.waitForRender());
        ASSERT_NE(editor->currentURL, fileUrl(clip));
        ASSERT_TRUE(editor->hasUnsavedEdits());
    }
    void leave(Way way) {
        switch (way) {
            case Way::back:
                editor->backBtn(nullptr);
                break;
            case Way::escape:
                // The window is active again once a closed question has given activation back
                // (the window system's job; the offscreen platform leaves it to the test).
                harness.window.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&harness.window));
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                            : static_cast<QWidget*>(editor),
                                Qt::Key_Escape);
                break;
            case Way::closeWindow:
                harness.window.close();
                break;
        }
        QCoreApplication::processEvents();
    }
    // Whether the editor went the way it was left (the window closed, or home on show).
    bool left(Way way) const {
        return way == Way::closeWindow ? !harness.window.isVisible()
                                       : harness.window.topViewController() != editor;
    }
    QMessageBox* question() const { return editor ? editor->findChild<QMessageBox*>() : nullptr; }
    void answer(const char* button) {
        QMessageBox* box = question();
        ASSERT_NE(box, nullptr) << "the editor asks";
        auto* chosen = box->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(chosen, nullptr) << button;
        chosen->click();
        QCoreApplication::processEvents();
    }
    ui::ProgressOverlay& overlay() { return harness.window.progressOverlay(); }
    void openSpeed() { QTest::mouseClick(editor->speedBtn, Qt::LeftButton); }
    void applySpeed() {
        QTest::mouseClick(editor->speedView->findChild<QWidget*>("speedApply"), Qt::LeftButton);
    }
    void discardSpeed() {
        QTest::mouseClick(editor->speedView->findChild<QWidget*>("speedDiscard"), Qt::LeftButton);
    }
    // Save waiting under the overlay for a render behind the screen: smooth 0.25 tapped (a
    // preview only), applied (its render starts), then Save.
    void saveWhileRendering() {
        openSpeed();
        editor->speedView->findChild<QAbstractButton*>("speedSmooth")->click();
        ASSERT_TRUE(harness.tapSpeed(kQuarter));
        applySpeed();
        ASSERT_TRUE(editor->backgroundRender().isBusy());
        QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
        ASSERT_TRUE(overlay().isShown()) << "Save waits for the render";
    }
    int selectedSpeed() const {
        for (int i = 0; i < 8; ++i) {
            if (harness.speedButton(i)->isSelected()) {
                return i;
            }
        }
        return -1;
    }

    EditorHarness harness;
    std::string clip;
    QPointer<VideoEditController> editor;
};

class LeavingWaysTest : public LeavingTest, public ::testing::WithParamInterface<Way> {};

TEST_P(LeavingWaysTest, NothingToLoseLeavesAtOnce) {
    leave(GetParam());
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(left(GetParam()));
}

TEST_P(LeavingWaysTest, UnsavedEditsAskAndCancelKeepsEditing) {
    applyAnEdit();
    const QUrl edited = editor->currentURL;
    leave(GetParam());
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->text(), "Save your edits?");
    EXPECT_FALSE(left(GetParam())) << "nothing happens before the answer";
    answer("leaveCancel");
    EXPECT_FALSE(left(GetParam()));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->currentURL, edited);
    EXPECT_TRUE(fs::exists(edited.toLocalFile().toStdString()));
}

TEST_P(LeavingWaysTest, DiscardLeavesAndSaveGoesToTheResultScreenWithTheEditedClip) {
    applyAnEdit();
    const QUrl edited = editor->currentURL;
    leave(GetParam());
    answer("leaveSave");
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.window.topViewController(), harness.result);
    EXPECT_EQ(harness.result->sharevideoURL, edited);
    EXPECT_FALSE(editor->hasUnsavedEdits()) << "saved";
    harness.result->dismissViewController(false);

    // Once saved, leaving asks nothing.
    leave(GetParam());
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(left(GetParam()));
}

TEST_P(LeavingWaysTest, DiscardLeavesWithoutSaving) {
    applyAnEdit();
    leave(GetParam());
    answer("leaveDiscard");
    EXPECT_TRUE(left(GetParam()));
    EXPECT_EQ(harness.result, nullptr);
}

std::string wayName(const ::testing::TestParamInfo<Way>& test) {
    const char* const names[] = {"Back", "Escape", "CloseWindow"};
    return names[static_cast<int>(test.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingWaysTest,
                         ::testing::Values(Way::back, Way::escape, Way::closeWindow), wayName);

TEST_F(LeavingTest, ClosingTheWindowDuringARenderAsksAndStopsItBeforeQuitting) {
    saveWhileRendering();
    harness.window.close();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->text(), "Stop and quit?");
    answer("leaveKeepWorking");
    EXPECT_TRUE(harness.window.isVisible());

    harness.window.close();
    answer("leaveQuit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.window.isVisible(); }, 60000))
        << "the window goes once the render has stopped";
    EXPECT_FALSE(overlay().isShown());
    EXPECT_FALSE(fs::exists(workingfiles::speedVideo())) << "nothing of the render is left";
}

// A discarded speed is gone: reopening the panel and applying without a tap changes nothing,
// and no button claims a speed that is not there.
TEST_F(LeavingTest, ADiscardedSpeedIsNeverAppliedLater) {
    openSpeed();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    discardSpeed();
    EXPECT_FALSE(editor->session().pending());
    EXPECT_FALSE(fs::exists(workingfiles::speedVideo())) << "a tap renders nothing";
    openSpeed();
    EXPECT_EQ(selectedSpeed(), -1);
    applySpeed();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_EQ(harness.previewPlayer()->url(), fileUrl(clip));
    EXPECT_FALSE(editor->hasUnsavedEdits());

    // Closed by choosing another tool: discarded the same way.
    openSpeed();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    QTest::mouseClick(editor->filterBtn, Qt::LeftButton);
    EXPECT_FALSE(editor->session().pending());
    QTest::mouseClick(editor->filterView->findChild<QWidget*>("filterDone"), Qt::LeftButton);
    openSpeed();
    applySpeed();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(editor->session().list().edits.empty());

    // A speed tapped and applied in its own opening is the clip.
    openSpeed();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    applySpeed();
    ASSERT_TRUE(harness.waitForRender());
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::speedVideo()));
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
}

// While Save waits for a render, the keys go to the overlay: Escape anywhere, Space or Return on
// its focused Cancel button, stop the waiting (the editor's own shortcuts for those keys would
// otherwise take them, and the overlay would drop them); the edit stays applied.
struct Press {
    const char* name;
    Qt::Key key;
};

class LeavingKeysTest : public LeavingTest, public ::testing::WithParamInterface<Press> {};

TEST_P(LeavingKeysTest, EscapeSpaceAndReturnStopSavesWaiting) {
    saveWhileRendering();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, overlay().cancelButton()) << "Cancel has the focus";
    QTest::keyClick(focused, GetParam().key);
    EXPECT_TRUE(overlay().isCancelling() || !overlay().isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().isShown(); }, 60000));
    EXPECT_EQ(harness.window.topViewController(), editor) << "nothing handed over";
    EXPECT_EQ(harness.result, nullptr);
    EXPECT_EQ(editor->openPanel(), Panel::none) << "the key did nothing else";
    const std::vector<editing::Edit> applied{editing::SpeedEdit{0.25, true}};
    EXPECT_TRUE(editor->session().list().edits == applied) << "the speed stays applied";
    EXPECT_FALSE(editor->session().pending());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LeavingKeysTest,
    ::testing::Values(Press{"Escape", Qt::Key_Escape}, Press{"Space", Qt::Key_Space},
                      Press{"Return", Qt::Key_Return}, Press{"Enter", Qt::Key_Enter}),
    [](const ::testing::TestParamInfo<Press>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velora::editor::testing
