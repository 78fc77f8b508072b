// Undo and redo in the editor, as a user drives them: the top bar's buttons and Ctrl+Z,
// Ctrl+Shift+Z and Ctrl+Y. After every undo the session's list is exactly the one before the edit
// and the clip shows its pictures (the same pictures at the same times, the very file when its
// render was kept), the preview shows it and save hands it over; redo brings the edit back; a
// new edit clears what could be redone; a kept render gone from outside is made again from the
// original. Undo is not offered while a panel is open or an operation runs.

#include "../trim/TrimTesting.h"
#include "EditorHarness.h"
#include "editing/EditingSession.h"
#include "editing/SessionRecovery.h"
#include "editor/FilterStripButton.h"
#include "editor/Toast.h"
#include "editor/curve/CurveTool.h"
#include "support/ClipReader.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHalf = 1;    // "0.50"
constexpr int kDouble = 7;  // "2.0"
constexpr int kNoir = 5;
constexpr int kWaitMs = 120000;

std::string bytesOf(const QUrl& clip) {
    std::ifstream in(clip.toLocalFile().toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the session shows, as the tests compare it: its list and the current clip's pictures (the
// index each one carries, and its time).
struct ClipState {
    editing::EditList list;
    std::string bytes;
    double pictureSeconds = 0;
    PictureList pictures;
};

ClipState stateOf(const VideoEditController& editor) {
    ClipState state{
        editor.session().list(), bytesOf(editor.currentURL), pictureSeconds(editor.currentURL), {}};
    for (const fixtures::DecodedFrame& frame :
         fixtures::readVideoFrames(editor.currentURL.toLocalFile().toStdString())) {
        state.pictures.emplace_back(frame.index, frame.seconds);
    }
    return state;
}

class UndoRedoTest : public ::testing::Test {
  public:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4", 2.0);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
        harness.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window));
    }

    void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    QWidget* named(QWidget* parent, const char* name) const {
        return parent->findChild<QWidget*>(QString::fromLatin1(name));
    }
    // As the keyboard sends it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &harness.window, static_cast<Qt::Key>(key),
                        modifiers);
    }
    // The overlay gone and the background render of the list ended.
    bool waitForTheOverlay() { return harness.waitForRender(kWaitMs); }
    void chooseFilter(int index) {
        for (auto* button :
             editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
            if (button->tag() == index) {
                tap(button);
            }
        }
    }
    void applySpeed(int index) {
        tap(editor->speedBtn);
        ASSERT_TRUE(harness.tapSpeed(index));
        ASSERT_TRUE(harness.applySpeedPanel());
    }
    void reverse() { ASSERT_TRUE(harness.reverse()); }
    void applyNoir() {
        tap(editor->filterBtn);
        chooseFilter(kNoir);
        tap(named(editor->filterView, "filterDone"));
        ASSERT_TRUE(waitForTheOverlay());
    }

    // The session is back at `expected`: the same list and pictures (the very file, unless
    // `sameFile` is false: rendered again); the preview shows it and save hands it over.
    void expectCurrent(const ClipState& expected, const char* step, bool sameFile = true) {
        SCOPED_TRACE(step);
        const ClipState current = stateOf(*editor);
        EXPECT_TRUE(current.list == expected.list) << "the very list";
        if (sameFile) {
            EXPECT_TRUE(current.bytes == expected.bytes) << "the very clip";
        }
        expectSamePictures(current.pictures, expected.pictures);
        EXPECT_NEAR(current.pictureSeconds, expected.pictureSeconds, 1e-3);
        EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
        ASSERT_TRUE(harness.previewPlayer());
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        harness.result = nullptr;
        press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_NE(harness.result, nullptr);
        EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
        harness.result->dismissViewController(false);
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

TEST_F(UndoRedoTest, StackedEditsAreUndoneOneByOneAndANewEditClearsRedo) {
    std::vector<ClipState> states{stateOf(*editor)};
    // Speed 2.0 then 0.5: the second render takes the first one's working name.
    applySpeed(kDouble);
    states.push_back(stateOf(*editor));
    applySpeed(kHalf);
    states.push_back(stateOf(*editor));
    reverse();
    states.push_back(stateOf(*editor));
    EXPECT_NEAR(states[1].pictureSeconds, 1.0, 0.05);
    EXPECT_NEAR(states[2].pictureSeconds, 2.0, 0.05);

    for (int k = 2; k >= 0; --k) {
        ASSERT_TRUE(editor->undoBtn->isEnabled());
        press(Qt::Key_Z, Qt::ControlModifier);
        expectCurrent(states[k], ("undone to " + std::to_string(k)).c_str());
    }
    EXPECT_FALSE(editor->undoBtn->isEnabled());
    const QUrl first = editor->currentURL;
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->currentURL, first) << "nothing before the handed-over clip";

    press(Qt::Key_Y, Qt::ControlModifier);
    expectCurrent(states[1], "redone with Ctrl+Y");
    tap(editor->redoBtn);
    expectCurrent(states[2], "redone with the button");
    ASSERT_TRUE(editor->redoBtn->isEnabled());

    // A new edit: the reversed clip can no longer be redone.
    applyNoir();
    EXPECT_FALSE(editor->redoBtn->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    expectCurrent(states[2], "Noir undone");

    // The list is autosaved as it changes; leaving the editor (the list was saved last by the
    // step above) removes the autosave, and the original is untouched.
    EXPECT_EQ(editing::SessionRecovery::abandonedSessions().size(), 0u) << "this one is alive";
    const fs::path autosaves = editing::SessionRecovery::directory();
    auto autosaveCount = [&] {
        size_t count = 0;
        std::error_code code;
        for (const auto& entry : fs::directory_iterator(autosaves, code)) {
            count += entry.path().extension() == ".velora" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(autosaveCount(), 1u);
    editor->backBtn(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return autosaveCount() == 0; }, 5000));
    EXPECT_TRUE(bytesOf(fileUrl(clip)) == states[0].bytes);
}

// A render kept for undo that was removed from outside is made again from the original, with
// the same pictures; the original itself gone, the undo says so and changes nothing.
TEST_F(UndoRedoTest, ARenderGoneFromOutsideIsMadeAgainAndAGoneOriginalKeepsTheClip) {
    applySpeed(kDouble);
    const ClipState sped = stateOf(*editor);
    const std::string spedFile = editor->currentURL.toLocalFile().toStdString();
    applyNoir();
    const ClipState filtered = stateOf(*editor);
    fs::remove(spedFile);
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitForTheOverlay());
    expectCurrent(sped, "made again", false);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    expectCurrent(filtered, "Noir redone from its kept render");

    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitForTheOverlay());
    fs::rename(clip, clip + ".moved");
    press(Qt::Key_Z, Qt::ControlModifier);
    expectCurrent(sped, "the undo that finds nothing", false);
    EXPECT_TRUE(editor->toast()->text().contains(QStringLiteral("no longer there")))
        << editor->toast()->text().toStdString();
    EXPECT_TRUE(editor->undoBtn->isEnabled()) << "nothing was undone";
    fs::rename(clip + ".moved", clip);
}

TEST_F(UndoRedoTest, UndoIsOfferedOnlyWithNoPanelOpenAndNoOperationRunning) {
    ui::ToolButton* buttons[] = {editor->undoBtn, editor->redoBtn};
    for (ui::ToolButton* button : buttons) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_EQ(editor->undoBtn->accessibleName(), "Undo");
    EXPECT_EQ(editor->redoBtn->accessibleName(), "Redo");
    EXPECT_EQ(editor->undoBtn->toolTip(), "Undo (Ctrl+Z)");

    const QUrl original = editor->currentURL;
    reverse();
    const QUrl reversed = editor->currentURL;
    EXPECT_TRUE(editor->undoBtn->isEnabled());
    EXPECT_EQ(editor->undoBtn->toolTip(), "Undo Reverse (Ctrl+Z)");

    // An open panel would be left showing a result of the clip undone: no undo until it closes.
    tap(editor->speedBtn);
    EXPECT_FALSE(editor->undoBtn->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->currentURL, reversed);
    press(Qt::Key_Escape);
    EXPECT_TRUE(editor->undoBtn->isEnabled());
    tap(editor->trimBtn);
    EXPECT_FALSE(editor->undoBtn->isEnabled());
    tap(named(editor->trimView, "trimCancel"));
    EXPECT_TRUE(editor->undoBtn->isEnabled());

    // Nor under the overlay.
    harness.window.progressOverlay().show(QStringLiteral("Please wait..."));
    EXPECT_FALSE(editor->undoBtn->isEnabled());
    editor->undoEdit();
    EXPECT_EQ(editor->currentURL, reversed);
    harness.window.progressOverlay().dismiss();
    EXPECT_TRUE(editor->undoBtn->isEnabled());

    // Tab from back reaches undo; Space presses it.
    auto* back = editor->undoBtn->parentWidget()->findChildren<ui::ToolButton*>().front();
    ASSERT_EQ(back->toolTip(), "Back");
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor->undoBtn);
    press(Qt::Key_Space);
    EXPECT_TRUE(bytesOf(editor->currentURL) == bytesOf(original));
    EXPECT_FALSE(editor->undoBtn->isEnabled());
    EXPECT_EQ(editor->redoBtn->toolTip(), "Redo Reverse (Ctrl+Shift+Z)");
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(bytesOf(editor->currentURL) == bytesOf(reversed));
}

// One kind of applied edit: how to make it on the editor's current clip, and its name.
struct EditKind {
    const char* name;
    void (*apply)(UndoRedoTest& test);
};

void PrintTo(const EditKind& kind, std::ostream* out) {
    *out << kind.name;
}

const EditKind kinds[] = {
    {"Speed", [](UndoRedoTest& test) { test.applySpeed(kHalf); }},
    {"Speed curve",
     [](UndoRedoTest& test) {
         test.tap(test.editor->speedBtn);
         test.harness.speedButton(curve::kCurveEntryTag)->click();
         test.tap(test.editor->findChild<QPushButton*>(QStringLiteral("curveApply")));
         ASSERT_TRUE(test.waitForTheOverlay());
     }},
    {"Reverse", [](UndoRedoTest& test) { test.reverse(); }},
    {"Trim",
     [](UndoRedoTest& test) {
         test.tap(test.editor->trimBtn);
         trimtesting::dragThumb(*test.editor->rangSlider, trimtesting::Thumb::lower, {3, 20});
         test.tap(test.named(test.editor->trimView, "trimDone"));
         ASSERT_TRUE(test.waitForTheOverlay());
     }},
    {"Filter", [](UndoRedoTest& test) { test.applyNoir(); }},
    {"Music",
     [](UndoRedoTest& test) {
         test.editor->startMusicOperation(fileUrl(test.harness.makeSong(1000)));
         ASSERT_TRUE(test.waitForTheOverlay());
     }},
};

class UndoEachEditTest : public UndoRedoTest, public ::testing::WithParamInterface<EditKind> {};

TEST_P(UndoEachEditTest, UndoGivesBackTheClipBeforeTheEditAndRedoTheEdit) {
    const ClipState before = stateOf(*editor);
    GetParam().apply(*this);
    const ClipState after = stateOf(*editor);
    ASSERT_FALSE(after.bytes == before.bytes) << "the edit made a new clip";
    EXPECT_EQ(editor->undoBtn->toolTip(),
              QStringLiteral("Undo %1 (Ctrl+Z)").arg(QString::fromLatin1(GetParam().name)));

    tap(editor->undoBtn);
    expectCurrent(before, "undone");
    EXPECT_EQ(editor->redoBtn->toolTip(),
              QStringLiteral("Redo %1 (Ctrl+Shift+Z)").arg(QString::fromLatin1(GetParam().name)));
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    expectCurrent(after, "redone");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UndoEachEditTest, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<EditKind>& test) {
                             std::string name = test.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace velora::editor::testing
