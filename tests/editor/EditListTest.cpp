// The editor as the screen of an edit list: every applied edit is one more entry of the session's
// list, the current clip is that list rendered once from the original (a stack of speeds gives
// the original's pictures back), each tool's working file is where it always was, the list is
// autosaved while the editor lives and goes with it, and Save project writes a project that
// opens again with the same list and the same pictures.

#include "../trim/TrimTesting.h"
#include "EditorHarness.h"
#include "editing/EditingSession.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"
#include "editor/BackgroundRender.h"
#include "editor/ClipCheck.h"
#include "editor/FilterStripButton.h"
#include "editor/Toast.h"
#include "operations/WorkingFiles.h"
#include "support/ClipReader.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHalf = 1;  // "0.50"
constexpr int kDouble = 7;
constexpr int kNoir = 5;
constexpr int kWaitMs = 120000;

std::vector<fs::path> autosaves() {
    std::vector<fs::path> lists;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(editing::SessionRecovery::directory(), code)) {
        if (entry.path().extension() == ".velora") {
            lists.push_back(entry.path());
        }
    }
    return lists;
}

class EditListTest : public ::testing::Test {
  public:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4", 2.0);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }

    void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // The overlay gone and the background render of the list ended.
    bool waitForTheOverlay() { return harness.waitForRender(kWaitMs); }
    void applySpeed(int index) {
        tap(editor->speedBtn);
        ASSERT_TRUE(harness.tapSpeed(index));
        ASSERT_TRUE(harness.applySpeedPanel());
    }
    void applyHalfSpeed() { applySpeed(kHalf); }
    void applyNoir() {
        tap(editor->filterBtn);
        for (auto* button :
             editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
            if (button->tag() == kNoir) {
                tap(button);
            }
        }
        tap(editor->filterView->findChild<QWidget*>(QStringLiteral("filterDone")));
        ASSERT_TRUE(waitForTheOverlay());
    }
    void applyTrim() {
        tap(editor->trimBtn);
        trimtesting::dragThumb(*editor->rangSlider, trimtesting::Thumb::lower, {3, 20});
        tap(editor->trimView->findChild<QWidget*>(QStringLiteral("trimDone")));
        ASSERT_TRUE(waitForTheOverlay());
    }
    void applyReverse() { ASSERT_TRUE(harness.reverse()); }
    void applyMusic() {
        editor->startMusicOperation(fileUrl(harness.makeSong(1000)));
        ASSERT_TRUE(waitForTheOverlay());
    }
    // Leaves the editor (its edits discarded when it asks) and waits until it has gone.
    void closeEditor() {
        QPointer<VideoEditController> closing(editor);
        editor->backBtn(nullptr);
        if (auto* discard = editor->findChild<QPushButton*>(QStringLiteral("leaveDiscard"))) {
            discard->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
        editor = nullptr;
        harness.editor = nullptr;
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

// Speed 0.5 then 2.0 is the original's timing again: made from the original through the whole
// list, not from the 0.5 render, every picture of the clip at its own time.
TEST_F(EditListTest, AStackOfSpeedsIsRenderedFromTheOriginal) {
    const auto original = picturesOf(editor->currentURL);
    ASSERT_EQ(original.size(), 60u);
    applySpeed(kHalf);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
    applySpeed(kDouble);
    EXPECT_TRUE((editor->session().list().edits ==
                 std::vector<editing::Edit>{editing::SpeedEdit{0.5, false},
                                            editing::SpeedEdit{2.0, false}}));
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::speedVideo()));
    expectSamePictures(picturesOf(editor->currentURL), original);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 2.0, 0.05);
}

// Each tool leaves its own working file where it always did, and that file is the current clip
// and what save hands over.
struct ToolFile {
    const char* name;
    void (EditListTest::*apply)();
    editing::EditKind kind;
    std::function<bool(const fs::path&)> isWorkingFile;
};

void PrintTo(const ToolFile& tool, std::ostream* out) {
    *out << tool.name;
}

const ToolFile toolFiles[] = {
    {"Speed", &EditListTest::applyHalfSpeed, editing::EditKind::speed,
     [](const fs::path& file) { return file == workingfiles::speedVideo(); }},
    {"Filter", &EditListTest::applyNoir, editing::EditKind::filter,
     [](const fs::path& file) {
         return file.parent_path() == documentsDirectory() &&
                file.filename().string().starts_with(workingfiles::effectVideoNamePrefix()) &&
                file.extension() == ".m4v";
     }},
    {"Trim", &EditListTest::applyTrim, editing::EditKind::trim,
     [](const fs::path& file) { return file == workingfiles::trimOutput(); }},
    {"Reverse", &EditListTest::applyReverse, editing::EditKind::reverse,
     [](const fs::path& file) { return file == workingfiles::newVideo(); }},
    {"Music", &EditListTest::applyMusic, editing::EditKind::music,
     [](const fs::path& file) { return file == workingfiles::newVideo(); }},
};

class ToolFileTest : public EditListTest, public ::testing::WithParamInterface<ToolFile> {};

TEST_P(ToolFileTest, EachToolWritesItsOwnWorkingFileFromTheOriginal) {
    (this->*GetParam().apply)();
    const editing::EditList& list = editor->session().list();
    ASSERT_EQ(list.edits.size(), 1u);
    EXPECT_EQ(editing::editKind(list.edits.front()), GetParam().kind);
    EXPECT_EQ(fs::path(list.source), fs::path(clip)) << "the original stays the source";
    const fs::path current = editor->currentURL.toLocalFile().toStdString();
    EXPECT_TRUE(GetParam().isWorkingFile(current)) << current;
    EXPECT_TRUE(fs::is_regular_file(current));
    if (GetParam().kind == editing::EditKind::music) {
        EXPECT_EQ(editor->mutableVideoURL, fileUrl(workingfiles::finalVideo()));
    }
    tap(editor->saveBtn);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolFileTest, ::testing::ValuesIn(toolFiles),
                         [](const ::testing::TestParamInfo<ToolFile>& test) {
                             return std::string(test.param.name);
                         });

// The list is autosaved at every change, as a project that reads back as the list; a clean close
// removes it, so nothing is offered back at the next start.
TEST_F(EditListTest, TheListIsAutosavedWhileTheEditorLivesAndGoesWithIt) {
    EXPECT_TRUE(autosaves().empty()) << "an empty list leaves nothing to offer";
    applySpeed(kHalf);
    applyNoir();
    ASSERT_EQ(autosaves().size(), 1u);
    std::string error;
    const std::optional<editing::EditList> saved =
        editing::readProject(autosaves().front().string(), &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_TRUE(*saved == editor->session().list());
    EXPECT_TRUE(editing::SessionRecovery::abandonedSessions().empty()) << "its lock is held";

    // An undo is a change too.
    tap(editor->undoBtn);
    const std::optional<editing::EditList> undone =
        editing::readProject(autosaves().front().string(), &error);
    ASSERT_TRUE(undone) << error;
    EXPECT_EQ(undone->edits.size(), 1u);

    closeEditor();
    EXPECT_TRUE(autosaves().empty());
    EXPECT_TRUE(editing::SessionRecovery::abandonedSessions().empty());
}

// Save project writes the list; the project opens again in a new editor with the same list and
// the same pictures, and counts as saved (leaving does not ask).
TEST_F(EditListTest, ASavedProjectOpensAgainWithTheSameListAndPictures) {
    applySpeed(kHalf);
    applyNoir();
    applyTrim();
    const editing::EditList list = editor->session().list();
    const auto pictures = picturesOf(editor->currentURL);
    ASSERT_TRUE(editor->hasUnsavedEdits());

    // The top bar's button and Ctrl+Shift+S offer a file dialog beside the original.
    auto* button = editor->findChild<ui::ToolButton*>(QStringLiteral("saveProjectButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    tap(button);
    ASSERT_TRUE(editor->projectDialog);
    EXPECT_EQ(editor->projectDialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(fs::path(editor->projectDialog->directory().absolutePath().toStdString()),
              fs::path(clip).parent_path());
    editor->projectDialog->reject();
    QCoreApplication::processEvents();
    harness.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window));
    QTest::keyClick(
        QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(editor),
        Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(editor->projectDialog) << "Ctrl+Shift+S";
    const QString project = QString::fromStdString(harness.scratch.file("clip.velora"));
    editor->projectDialog->selectFile(project);
    QMetaObject::invokeMethod(editor->projectDialog.data(), "accept");
    QCoreApplication::processEvents();
    ASSERT_TRUE(fs::is_regular_file(project.toStdString()));
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_TRUE(editor->toast()->text().contains(QStringLiteral("clip.velora")));

    closeEditor();
    ASSERT_EQ(presentProject(*harness.window.rootViewController(), harness.screens, project, false),
              std::nullopt);
    editor = dynamic_cast<VideoEditController*>(harness.window.topViewController());
    ASSERT_NE(editor, nullptr);
    harness.editor = editor;
    // The list is the session's at once and plays live while it renders behind the screen.
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_TRUE(editor->session().list() == list);
    EXPECT_TRUE(editor->backgroundRender().isBusy()) << "the list is rendered";
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    ASSERT_TRUE(waitForTheOverlay());
    EXPECT_TRUE(editor->session().list() == list);
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::trimOutput()));
    expectSamePictures(picturesOf(editor->currentURL), pictures);
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    // A reopened project's edits can be taken back; a new edit is one more entry.
    EXPECT_TRUE(editor->undoBtn->isEnabled());
    applyReverse();
    EXPECT_EQ(editor->session().list().edits.size(), 4u);
    tap(editor->undoBtn);
    EXPECT_TRUE(editor->session().list() == list);
    expectSamePictures(picturesOf(editor->currentURL), pictures);
}

// Save project's dialog opens where the last project was saved, while that folder exists; else
// beside the original.
TEST_F(EditListTest, SaveProjectOpensWhereTheLastProjectWasSaved) {
    // The folder of a new dialog, the last one gone.
    const auto dialogFolder = [this] {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->projectDialog; }, kWaitMs));
        editor->saveProjectAction();
        EXPECT_TRUE(editor->projectDialog);
        return editor->projectDialog
                   ? fs::path(editor->projectDialog->directory().absolutePath().toStdString())
                   : fs::path();
    };
    EXPECT_EQ(dialogFolder(), fs::path(clip).parent_path()) << "the first time, beside the clip";
    ASSERT_TRUE(editor->projectDialog);
    const fs::path projects = harness.scratch.file("projects");
    fs::create_directories(projects);
    editor->projectDialog->selectFile(QString::fromStdString((projects / "trip.velora").string()));
    QMetaObject::invokeMethod(editor->projectDialog.data(), "accept");
    ASSERT_TRUE(fs::is_regular_file(projects / "trip.velora"));

    EXPECT_EQ(dialogFolder(), projects);
    editor->projectDialog->reject();

    fs::remove_all(projects);
    EXPECT_EQ(dialogFolder(), fs::path(clip).parent_path()) << "that folder gone";
    editor->projectDialog->reject();
}

TEST_F(EditListTest, AProjectThatCannotBeOpenedIsRefusedWithItsReason) {
    closeEditor();
    const std::string notJson = harness.scratch.file("broken.velora");
    std::ofstream(notJson) << "{\"velora\": 1, \"source\": ";
    const std::string moved = harness.scratch.file("moved.velora");
    std::ofstream(moved) << R"({"velora": 1, "source": "gone.mp4", "edits": [{"speed": 0.5}]})";
    for (const std::string& path : {notJson, moved}) {
        SCOPED_TRACE(path);
        const std::optional<QString> refusal =
            presentProject(*harness.window.rootViewController(), harness.screens,
                           QString::fromStdString(path), false);
        ASSERT_TRUE(refusal);
        EXPECT_FALSE(refusal->isEmpty());
        EXPECT_EQ(harness.window.topViewController(), harness.window.rootViewController());
    }
    EXPECT_TRUE(isProjectFile(QStringLiteral("/somewhere/clip.velora")));
    EXPECT_FALSE(isProjectFile(QStringLiteral("/somewhere/clip.mp4")));
}

}  // namespace
}  // namespace velora::editor::testing
