// Cancel on the overlay, for every tool whose work runs under it, as it starts, in the middle and
// at the very end (the work done, its result not yet taken): the overlay goes, the clip and the
// preview are as they were, nothing the run made is left, and the next run works. (The tools
// that render behind the screen are stopped by a change of the list: BackgroundRenderTest.)

#include "EditorHarness.h"
#include "editor/FilterStripButton.h"
#include "editor/Toast.h"
#include "editor/curve/CurveTool.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kQuarter = 0;  // "0.25"
constexpr int kNoir = 5;

struct LongTool {
    const char* name;
    // Starts the tool's long operation on the editor's current clip.
    void (*start)(EditorHarness& harness, const std::string& music);
    // Whether it runs long enough to be caught in the middle (an untouched trim is a quick copy).
    bool hasMiddle = true;
    // Whether the work starts from a timer after the tap (reverse changes the tool bar first and
    // takes the preview down as it starts).
    bool startsLater = false;
    // The clip's length: a reversal is a few quick passes, so its clip is longer to give the
    // middle some room on a loaded machine.
    double clipSeconds = 6.0;
};

const LongTool tools[] = {
    {"Speed",
     [](EditorHarness& harness, const std::string&) {
         harness.editor->speedBtnAction(harness.editor->speedBtn);
         harness.speedButton(kQuarter)->click();
         harness.editor->speedCancel(nullptr);  // apply: the render under the overlay
     }},
    {"Curve",
     [](EditorHarness& harness, const std::string&) {
         VideoEditController& editor = *harness.editor;
         editor.speedBtnAction(editor.speedBtn);
         if (!editor.findChild<curve::CurveTool*>()) {
             harness.speedButton(curve::kCurveEntryTag)->click();
         }
         editor.findChild<QPushButton*>(QStringLiteral("curvePreview"))->click();
         editor.findChild<QPushButton*>(QStringLiteral("curveApply"))->click();
     }},
    {"Filter",
     [](EditorHarness& harness, const std::string&) {
         VideoEditController& editor = *harness.editor;
         editor.filterBtnAction(editor.filterBtn);
         for (auto* button :
              editor.filterScrollView->widget()->findChildren<FilterStripButton*>()) {
             if (button->tag() == kNoir) {
                 editor.FilterButtonTapped(button);
             }
         }
         editor.filterDone(nullptr);
     }},
};

enum class CancelAt { start, middle, end };

class EditorCancelTest : public ::testing::TestWithParam<LongTool> {
  protected:
    void SetUp() override {
        if (const char* tmp = std::getenv("TMPDIR")) {
            savedTmp = tmp;
        }
        ::setenv("TMPDIR", harness.scratch.file("tmp").c_str(), 1);
        fs::create_directories(harness.scratch.file("tmp"));
        clip = harness.makeClip("clip.mp4", GetParam().clipSeconds);
        music = harness.scratch.file("tone.m4a");
        fixtures::ClipSpec tone;
        tone.withVideo = false;
        tone.durationSeconds = 1.0;
        fixtures::makeClip(music, tone);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override {
        if (savedTmp) {
            ::setenv("TMPDIR", savedTmp->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    ui::ProgressOverlay& overlay() { return harness.window.progressOverlay(); }

    // Every file the tools write, in the data folder and the private temporary folder.
    std::set<std::string> workingFiles() const {
        std::set<std::string> files;
        for (const char* folder : {"data", "tmp"}) {
            std::error_code code;
            for (const auto& entry :
                 fs::recursive_directory_iterator(harness.scratch.file(folder), code)) {
                if (entry.is_regular_file()) {
                    files.insert(entry.path().string());
                }
            }
        }
        return files;
    }

    // Waits, without letting the GUI thread take the result, until the run has written a new
    // finished movie and its completion has been handed to the GUI thread.
    void waitForTheWorkToBeDone(const std::set<std::string>& before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto finished = [&] {
            for (const std::string& file : workingFiles()) {
                if (!before.count(file) && file.find(".partial-") == std::string::npos &&
                    (file.ends_with(".mp4") || file.ends_with(".m4v")) &&
                    file.find("FinalVideo") == std::string::npos &&
                    file.find("outputvideo") == std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        while (!finished() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    void cancelAt(CancelAt at, const std::set<std::string>& before) {
        switch (at) {
            case CancelAt::start:
                break;
            case CancelAt::middle:
                // The work's own progress, not the bar's: a quick tool can go from a fifth to done
                // between two of the bar's polls.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return overlay().workProgress().value_or(0.0f) > 0.0f; }, 60000))
                    << "the overlay follows the work's progress";
                break;
            case CancelAt::end:
                if (GetParam().startsLater) {
                    // Events run until the timer has started the work, however loaded the machine;
                    // none run after it, so the result stays untaken.
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return editor->vcPlayer->view()->parentWidget() == nullptr; }, 30000))
                        << "the work starts";
                }
                waitForTheWorkToBeDone(before);
                break;
        }
        ASSERT_TRUE(overlay().isShown()) << "still running when cancelled";
        QAbstractButton* cancel = overlay().cancelButton();
        ASSERT_TRUE(cancel->isVisible());
        if (at == CancelAt::end) {
            overlay().cancel();  // no event may run first: the result waits on the GUI thread
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    }

    std::optional<std::string> savedTmp;
    EditorHarness harness;
    std::string clip;
    std::string music;
    VideoEditController* editor = nullptr;
};

TEST_P(EditorCancelTest, CancelLeavesTheClipAndThePreviewAsTheyWereAndNothingBehind) {
    const QUrl original = editor->currentURL;
    for (CancelAt at : {CancelAt::start, CancelAt::middle, CancelAt::end}) {
        if (at == CancelAt::middle && !GetParam().hasMiddle) {
            continue;
        }
        const char* names[] = {"start", "middle", "end"};
        SCOPED_TRACE(std::string("cancelled at the ") + names[static_cast<int>(at)]);
        const std::set<std::string> before = workingFiles();
        GetParam().start(harness, music);
        cancelAt(at, before);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().isShown(); }, 5000))
            << "the overlay goes within a second or so";
        EXPECT_EQ(editor->currentURL, original) << "the clip is as it was";
        EXPECT_EQ(editor->saveBtn->isVisibleTo(editor), isSaveOffered(editor->openPanel()));
        EXPECT_EQ(harness.previewPlayer()->url(), original) << "so is the preview";
        EXPECT_TRUE(editor->session().list().edits.empty()) << "nothing applied";
        EXPECT_FALSE(editor->session().pending()) << "nothing left to apply";
        EXPECT_TRUE(editor->toast()->text().startsWith(QStringLiteral("Cancelled")));
        EXPECT_EQ(workingFiles(), before) << "nothing of the run is left";
        editor->closePanelWithoutApplying();
    }

    // The next run works.
    GetParam().start(harness, music);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay().isShown(); }, 120000));
    EXPECT_NE(editor->currentURL, original) << "the tool made its result";
}

INSTANTIATE_TEST_SUITE_P(Tools, EditorCancelTest, ::testing::ValuesIn(tools),
                         [](const ::testing::TestParamInfo<LongTool>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
}  // namespace velora::editor::testing
