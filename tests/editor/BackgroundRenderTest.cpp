// The editor's apply as the user now meets it: every edit applies at once, without the overlay,
// and its render follows behind the screen with a small indicator on Save. A change of the list
// while the render runs (at its start, in its middle, as it ends) stops it and leaves no partial
// file; a render made for the same list is taken again rather than made twice; Save waits for the
// render under the overlay and hands over the right clip; leaving while it runs leaves nothing
// half-written; a restored list whose render fails is kept, autosave and all.

#include "EditorHarness.h"
#include "editing/EditingSession.h"
#include "editing/ListRender.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"
#include "editor/BackgroundRender.h"
#include "editor/ClipCheck.h"
#include "editor/RenderIndicator.h"
#include "editor/Toast.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <thread>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 120000;

// One kind of edit as a tool applies it, the working file its render goes to, and the clip it is
// tried on (long enough for a render to be caught in its middle).
struct BackgroundEdit {
    const char* name;
    std::function<editing::Edit(EditorHarness& harness)> make;
    std::function<std::string()> workingFile;  // empty: a new name each time (the filter's)
    double clipSeconds = 4.0;
    // Whether its render runs long enough to be caught in the middle (a trim is a quick copy).
    bool hasMiddle = true;
};

void PrintTo(const BackgroundEdit& edit, std::ostream* out) {
    *out << edit.name;
}

const BackgroundEdit backgroundEdits[] = {
    // The speed change copies the pictures and makes the sound on every core: a longer clip
    // keeps it running long enough to be caught in the middle.
    {"Speed",
     [](EditorHarness&) {
         return editing::Edit{editing::SpeedEdit{0.5, false}};
     },
     workingfiles::speedVideo, 16.0},
    {"SmoothSlowMotion",
     [](EditorHarness&) {
         return editing::Edit{editing::SpeedEdit{0.25, true}};
     },
     workingfiles::speedVideo, 2.0},
    {"Curve",
     [](EditorHarness&) {
         return editing::Edit{editing::CurveEdit{"", {{0.0, 0.5}, {4.0, 2.0}}, false}};
     },
     workingfiles::speedVideo},
    {"Reverse", [](EditorHarness&) { return editing::Edit{editing::ReverseEdit{}}; },
     workingfiles::newVideo, 8.0},
    {"Trim",
     [](EditorHarness&) {
         return editing::Edit{editing::TrimEdit{0.5, 3.5}};
     },
     workingfiles::trimOutput, 4.0, false},
    {"Filter", [](EditorHarness&) { return editing::Edit{editing::FilterEdit{"Noir"}}; }, {}},
    {"Music",
     [](EditorHarness& harness) {
         return editing::Edit{editing::MusicEdit{harness.makeSong(1000)}};
     },
     workingfiles::newVideo},
};

enum class ChangeAt { start, middle, end };

class BackgroundRenderTest : public ::testing::Test {
  protected:
    void open(double seconds) {
        clip = harness.makeClip("clip.mp4", seconds);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }
    ui::ProgressOverlay& overlay() { return harness.window.progressOverlay(); }
    BackgroundRender& render() { return editor->backgroundRender(); }
    RenderIndicator* indicator() const {
        return editor->saveBtn->findChild<RenderIndicator*>(QStringLiteral("renderIndicator"));
    }
    // Every file in the data folder and the private temporary folder.
    std::set<std::string> files() const {
        std::set<std::string> found;
        for (const char* folder : {"data", "tmp"}) {
            std::error_code code;
            for (const auto& entry :
                 fs::recursive_directory_iterator(harness.scratch.file(folder), code)) {
                if (entry.is_regular_file() && entry.path().extension() != ".velora" &&
                    entry.path().extension() != ".lock") {
                    found.insert(entry.path().string());
                }
            }
        }
        return found;
    }
    std::set<std::string> newFiles(const std::set<std::string>& before) const {
        std::set<std::string> made;
        for (const std::string& file : files()) {
            if (!before.count(file)) {
                made.insert(file);
            }
        }
        return made;
    }
    // Every render thread has ended: what they leave is final.
    bool waitForRenderThreads() {
        return QTest::qWaitFor([] { return BackgroundRender::threadsUnderWay() == 0; }, kWaitMs);
    }
    // Applied at once: no overlay, the list longer by the edit, the preview playing it live, the
    // render under way behind the screen and Save showing it.
    void expectAppliedAtOnce(size_t edits) {
        EXPECT_FALSE(overlay().isShown());
        EXPECT_EQ(editor->session().list().edits.size(), edits);
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        EXPECT_TRUE(render().isBusy());
        ASSERT_NE(indicator(), nullptr);
        EXPECT_TRUE(indicator()->isVisible());
        EXPECT_TRUE(editor->saveBtn->toolTip().startsWith(QStringLiteral("Rendering")))
            << editor->saveBtn->toolTip().toStdString();
        EXPECT_TRUE(editor->canUndo()) << "undo works at once";
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

class BackgroundEditTest : public BackgroundRenderTest,
                           public ::testing::WithParamInterface<BackgroundEdit> {
  protected:
    void SetUp() override { open(GetParam().clipSeconds); }
    bool isWorkingFile(const std::string& path) const {
        if (GetParam().workingFile) {
            return fs::path(path) == fs::path(GetParam().workingFile());
        }
        const fs::path file(path);
        return file.parent_path() == documentsDirectory() &&
               file.filename().string().starts_with(workingfiles::effectVideoNamePrefix());
    }
    // Waits, without letting the GUI thread take the result, until the render has written its
    // finished movie and handed its end to the GUI thread.
    void waitForTheWorkToBeDone(const std::set<std::string>& before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto finished = [&] {
            for (const std::string& file : newFiles(before)) {
                if (isWorkingFile(file)) {
                    return true;
                }
            }
            return false;
        };
        while (!finished() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        while (BackgroundRender::threadsUnderWay() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// ✓ applies at once and the working file appears behind the screen, where the tool always put
// it, with the edit's pictures; it becomes the current clip and what Save hands over.
TEST_P(BackgroundEditTest, AppliesAtOnceAndItsWorkingFileAppearsInTheBackground) {
    const editing::Edit edit = GetParam().make(harness);
    ASSERT_TRUE(editor->applyInBackground(edit));
    expectAppliedAtOnce(1);
    EXPECT_EQ(editor->currentURL, fileUrl(clip)) << "current once its render is made";
    EXPECT_TRUE(harness.previewPlayer()->isPlaying());
    // Save's bar and tooltip follow the render.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return indicator()->shownProgress() > 0.0f || !render().isBusy(); }, kWaitMs));
    if (render().isBusy()) {
        EXPECT_EQ(editor->saveBtn->toolTip(),
                  QStringLiteral("Rendering… %1 %")
                      .arg(std::lround(indicator()->shownProgress() * 100.0f)));
    }

    ASSERT_TRUE(harness.waitForRender());
    const std::string current = editor->currentURL.toLocalFile().toStdString();
    EXPECT_TRUE(isWorkingFile(current)) << current;
    EXPECT_TRUE(editor->isCurrentClipOfList());
    EXPECT_FALSE(indicator()->isVisible());
    EXPECT_EQ(editor->saveBtn->toolTip(), QString());
    // The same pictures as the list rendered on its own.
    const fs::path alone = harness.scratch.file("alone.mp4");
    std::optional<std::string> rendered;
    bool ended = false;
    editing::ListRenderOptions options;
    options.outputPath = alone.string();
    editing::renderEditList(
        editor->session().list(),
        [&](const std::optional<media::MediaError>&, const std::optional<std::string>& url) {
            // On the render's thread: the result goes to the GUI thread the test waits on.
            ui::runOnMain([&, url] {
                rendered = url;
                ended = true;
            });
        },
        options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kWaitMs));
    ASSERT_TRUE(rendered);
    expectSamePictures(picturesOf(editor->currentURL), picturesOf(fileUrl(alone.string())));

    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr) << "nothing to wait for";
    EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
}

// A change of the list while its render runs stops that render: the clip stays as it was,
// nothing partial is left (only a render that had ended whole may stay), and the next render
// works. A render that ended whole just as the list changed is kept for redo, which takes it
// without rendering again.
TEST_P(BackgroundEditTest, AListChangeCancelsTheRunningRenderAndLeavesNoPartialFile) {
    const QUrl original = editor->currentURL;
    for (ChangeAt at : {ChangeAt::start, ChangeAt::middle, ChangeAt::end}) {
        if (at == ChangeAt::middle && !GetParam().hasMiddle) {
            continue;
        }
        const char* names[] = {"start", "middle", "end"};
        SCOPED_TRACE(std::string("changed at the ") + names[static_cast<int>(at)]);
        ASSERT_TRUE(waitForRenderThreads());
        // A quick render may have ended whole in the case before, as the list changed, and been
        // kept: gone, it cannot be taken instead of the render this case stops.
        for (const std::string& file : files()) {
            if (isWorkingFile(file)) {
                fs::remove(file);
            }
        }
        const std::set<std::string> before = files();
        ASSERT_TRUE(editor->applyInBackground(GetParam().make(harness)));
        expectAppliedAtOnce(1);
        if (at == ChangeAt::middle) {
            // The render's own progress, not the indicator's: a quick render can get from a
            // fifth to done between two of its polls.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return render().progress() > 0.0f || !render().isBusy(); }, kWaitMs))
                << "the render tells how far it is";
        } else if (at == ChangeAt::end) {
            waitForTheWorkToBeDone(before);
        }
        editor->undoEdit();
        EXPECT_EQ(editor->currentURL, original) << "the original is current again at once";
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        EXPECT_TRUE(editor->session().list().edits.empty());
        ASSERT_TRUE(waitForRenderThreads());
        ASSERT_TRUE(harness.waitForRender());
        EXPECT_EQ(editor->currentURL, original);
        for (const std::string& file : newFiles(before)) {
            EXPECT_TRUE(isWorkingFile(file)) << "nothing but a whole render: " << file;
        }
        if (at == ChangeAt::end) {
            ASSERT_EQ(newFiles(before).size(), 1u) << "the render ended whole";
            editor->redoEdit();
            EXPECT_TRUE(editor->isCurrentClipOfList()) << "redo takes it at once";
            EXPECT_FALSE(render().isBusy());
            EXPECT_EQ(editor->currentURL.toLocalFile().toStdString(), *newFiles(before).begin());
            editor->undoEdit();
        }
        // A render that ended whole (a quick one can, even at the start) would be taken again
        // by the next round: gone, the next round renders afresh.
        for (const std::string& file : newFiles(before)) {
            fs::remove(file);
        }
    }
    // The next render works.
    ASSERT_TRUE(editor->applyInBackground(GetParam().make(harness)));
    ASSERT_TRUE(harness.waitForRender());
    EXPECT_TRUE(isWorkingFile(editor->currentURL.toLocalFile().toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Edits, BackgroundEditTest, ::testing::ValuesIn(backgroundEdits),
                         [](const ::testing::TestParamInfo<BackgroundEdit>& test) {
                             return std::string(test.param.name);
                         });

// Undo, redo and an edit made again take the render kept for their list: nothing is rendered
// twice, and the file is the very one made before.
TEST_F(BackgroundRenderTest, ARenderMadeForTheSameListIsReused) {
    open(4.0);
    ASSERT_TRUE(editor->applyInBackground(editing::ReverseEdit{}));
    ASSERT_TRUE(harness.waitForRender());
    const QUrl reversed = editor->currentURL;
    const auto reversedWritten = fs::last_write_time(reversed.toLocalFile().toStdString());
    ASSERT_TRUE(editor->applyInBackground(editing::TrimEdit{1.0, 3.0}));
    ASSERT_TRUE(harness.waitForRender());
    const QUrl trimmed = editor->currentURL;
    EXPECT_EQ(trimmed, fileUrl(workingfiles::trimOutput()));

    editor->undoEdit();
    EXPECT_EQ(editor->currentURL, reversed) << "at once";
    EXPECT_FALSE(render().isBusy());
    EXPECT_EQ(harness.previewPlayer()->url(), reversed) << "the preview plays the render";
    editor->redoEdit();
    EXPECT_EQ(editor->currentURL, trimmed);
    EXPECT_FALSE(render().isBusy());

    // The same edit applied again after an undo: the same list, the same render.
    editor->undoEdit();
    ASSERT_TRUE(editor->applyInBackground(editing::TrimEdit{1.0, 3.0}));
    EXPECT_EQ(editor->currentURL, trimmed);
    EXPECT_FALSE(render().isBusy());
    EXPECT_EQ(fs::last_write_time(reversed.toLocalFile().toStdString()), reversedWritten)
        << "the kept render was never made again";
}

// Save while the render runs waits for it under the overlay, with its progress and Cancel, then
// hands over the render of the list as it stands. Cancel stops only the waiting: the render goes
// on behind the screen, and the next Save hands it over at once.
TEST_F(BackgroundRenderTest, SaveWhileARenderRunsWaitsAndSavesTheRightClip) {
    open(6.0);
    ASSERT_TRUE(editor->applyInBackground(editing::SpeedEdit{0.5, false}));
    ASSERT_TRUE(editor->applyInBackground(editing::ReverseEdit{}));
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    EXPECT_TRUE(overlay().isShown());
    EXPECT_EQ(overlay().status(), QStringLiteral("Finishing your edits..."));
    EXPECT_TRUE(overlay().cancelButton()->isVisible());
    EXPECT_EQ(harness.result, nullptr) << "nothing handed over before the render ends";
    // The overlay follows the render's own progress while it waits.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return overlay().workProgress().value_or(0.0f) > 0.0f || harness.result; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.result != nullptr; }, kWaitMs));
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(workingfiles::newVideo()));
    const std::vector<fixtures::DecodedFrame> frames =
        fixtures::readVideoFrames(workingfiles::newVideo());
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(pictureSeconds(harness.result->sharevideoURL), 12.0, 0.1) << "slowed";
    EXPECT_GT(frames.front().index, frames.back().index) << "and reversed";
    EXPECT_FALSE(editor->hasUnsavedEdits());
    harness.result->dismissViewController(false);
    harness.result = nullptr;

    ASSERT_TRUE(editor->applyInBackground(editing::TrimEdit{1.0, 5.0}));
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_TRUE(overlay().isShown());
    QTest::mouseClick(overlay().cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().isShown(); }, 5000));
    EXPECT_EQ(harness.result, nullptr);
    EXPECT_EQ(editor->session().list().edits.size(), 3u) << "the list stays applied";
    EXPECT_TRUE(editor->hasUnsavedEdits());
    ASSERT_TRUE(harness.waitForRender()) << "the render went on";
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::trimOutput()));
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(workingfiles::trimOutput()));
    EXPECT_NEAR(pictureSeconds(harness.result->sharevideoURL), 4.0, 0.1);
}

// The trim panel's strip and player read the clip's file: opened while the list renders, the
// panel waits for the render under the overlay and opens on it. Cancel on that overlay keeps the
// panel closed, and nothing opens it later; the render goes on.
TEST_F(BackgroundRenderTest, OpeningTrimWhileRenderingWaitsForTheRender) {
    open(8.0);
    ASSERT_TRUE(editor->applyInBackground(editing::ReverseEdit{}));
    QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
    EXPECT_TRUE(overlay().isShown());
    EXPECT_FALSE(editor->trimView->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->trimView->isVisible(); }, kWaitMs));
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(editor->asset->path(), workingfiles::newVideo());
    EXPECT_EQ(editor->playerTrim->url(), fileUrl(workingfiles::newVideo()));
    editor->trimViewCancel(nullptr);

    ASSERT_TRUE(editor->applyInBackground(editing::SpeedEdit{0.5, false}));
    QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
    ASSERT_TRUE(overlay().isShown());
    QTest::mouseClick(overlay().cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().isShown(); }, 5000));
    EXPECT_FALSE(editor->trimView->isVisible());
    ASSERT_TRUE(harness.waitForRender()) << "the render went on";
    EXPECT_TRUE(editor->isCurrentClipOfList());
    EXPECT_FALSE(editor->trimView->isVisible()) << "nothing opens the panel later";
}

// Leaving while the render runs (Back or closing the window, the edits discarded) stops it; once
// its thread has ended nothing of it is on disk, and the window goes only after that.
class LeavingWhileRenderingTest : public BackgroundRenderTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(LeavingWhileRenderingTest, ClosingTheEditorWhileRenderingLeavesNothingHalfWritten) {
    const bool closeWindow = GetParam();
    open(8.0);
    const std::set<std::string> before = files();
    ASSERT_TRUE(editor->applyInBackground(editing::ReverseEdit{}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return render().progress() > 0.0f; }, kWaitMs));
    QPointer<VideoEditController> leaving(editor);
    if (closeWindow) {
        harness.window.close();
    } else {
        editor->backBtn(nullptr);
    }
    auto* question = editor->findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr) << "the edit is not saved: leaving asks";
    question->findChild<QPushButton*>(QStringLiteral("leaveDiscard"))->click();
    if (closeWindow) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.window.isVisible(); }, kWaitMs));
        EXPECT_FALSE(render().isBusy()) << "the render stopped before the window went";
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return leaving.isNull(); }, 5000));
        harness.editor = nullptr;
    }
    ASSERT_TRUE(waitForRenderThreads());
    for (const std::string& file : newFiles(before)) {
        ADD_FAILURE() << "left behind: " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingWhileRenderingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return std::string(test.param ? "CloseWindow" : "Back");
                         });

// A list offered back after a crash whose render fails stays the session's: applied, autosaved,
// played live, undoable; once the render can be made, Save makes it and hands it over.
TEST_F(BackgroundRenderTest, ARestoredListWhoseRenderFailsIsKept) {
    const std::string source = harness.makeClip("clip.mp4", 2.0);
    const editing::EditList list{source, {editing::SpeedEdit{0.5, false}}};
    const std::string autosave = harness.scratch.file("abandoned.velora");
    std::string error;
    ASSERT_TRUE(editing::writeProject(list, autosave, &error)) << error;
    // A file where the speed working file's folder must go: its render cannot be made.
    fs::create_directories(documentsDirectory());
    const std::string blocker = documentsDirectory() + "/SpeedVideo";
    std::ofstream(blocker) << "a file in the folder's place";

    ASSERT_EQ(presentRecoveredEdits(*harness.window.rootViewController(), harness.screens,
                                    QString::fromStdString(autosave), false),
              std::nullopt);
    editor = dynamic_cast<VideoEditController*>(harness.window.topViewController());
    ASSERT_NE(editor, nullptr);
    harness.editor = editor;
    EXPECT_FALSE(overlay().isShown());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    ASSERT_TRUE(harness.waitForRender());

    EXPECT_TRUE(editor->toast()->text().contains(QStringLiteral("SpeedVideo")))
        << editor->toast()->text().toStdString();
    EXPECT_TRUE(editor->session().list() == list) << "the restored list is kept";
    EXPECT_TRUE(editor->hasUnsavedEdits());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_EQ(editor->currentURL, fileUrl(source));
    // The autosave holds the list still.
    const fs::path autosaves = editing::SessionRecovery::directory();
    size_t kept = 0;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(autosaves, code)) {
        if (entry.path().extension() == ".velora") {
            const std::optional<editing::EditList> saved =
                editing::readProject(entry.path().string(), &error);
            kept += saved && *saved == list ? 1 : 0;
        }
    }
    EXPECT_EQ(kept, 1u);

    // Save tries again once the way is clear.
    fs::remove(blocker);
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.result != nullptr; }, kWaitMs));
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(workingfiles::speedVideo()));
    EXPECT_NEAR(pictureSeconds(harness.result->sharevideoURL), 4.0, 0.05);
}

}  // namespace
}  // namespace velora::editor::testing
