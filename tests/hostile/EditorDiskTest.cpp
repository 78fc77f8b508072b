// The editor's speed and filter tools on a working disk that is read-only or full: the overlay
// goes away, the toast says why, the current clip and its file stay as they were, and nothing
// half-written is left.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "EditorHarness.h"
#include "ScratchMount.h"
#include "editor/FilterStripButton.h"
#include "editor/Toast.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHalfSpeed = 1;
constexpr int kNoir = 5;

enum class Disk { readOnly, full };

struct EditorDiskCase {
    const char* name;
    Disk disk;
    bool speed;          // the speed tool, else the filter tool
    const char* reason;  // in the toast
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorDiskTest : public ::testing::TestWithParam<EditorDiskCase> {
  protected:
    void runTool() {
        if (GetParam().speed) {
            // A tap only plays the speed; apply renders it.
            QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
            harness.speedButton(kHalfSpeed)->click();
            QTest::mouseClick(editor->speedView->findChild<QWidget*>("speedApply"), Qt::LeftButton);
            return;
        }
        QTest::mouseClick(editor->filterBtn, Qt::LeftButton);
        for (auto* button :
             editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
            if (button->tag() == kNoir) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        QTest::mouseClick(editor->filterView->findChild<QWidget*>("filterDone"), Qt::LeftButton);
    }

    EditorHarness harness;
    std::unique_ptr<hostile::ScratchMount> mount;  // after the harness: unmounted first
    VideoEditController* editor = nullptr;
};

TEST_P(EditorDiskTest, TheToolFailsCleanlyAndTheClipStays) {
    const std::string clip = harness.makeClip("clip.mp4");
    const std::string before = bytesOf(clip);
    const std::string data = harness.scratch.file("data");  // the harness's XDG_DATA_HOME
    fs::create_directories(data);
    std::string whyNot;
    mount = hostile::ScratchMount::create(data, 1 << 20, &whyNot);
    if (!mount) {
        GTEST_SKIP() << whyNot;
    }
    editor = harness.openEditor(clip);
    ASSERT_NE(editor, nullptr);
    if (GetParam().disk == Disk::readOnly) {
        mount->makeReadOnly();
    } else {
        fs::create_directories(data + "/Velora/Documents/SpeedVideo");
        mount->fill();
    }

    // Applied at once; its render behind the screen fails.
    runTool();
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    ASSERT_TRUE(harness.waitForRender());
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_TRUE(editor->toast()->text().contains(GetParam().reason))
        << editor->toast()->text().toStdString();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_EQ(editor->session().list().edits.size(), 1u) << "the edit is kept; Save tries again";
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_EQ(bytesOf(clip), before);
    // Nothing but the live session's own autosave (its lock; the list is empty).
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos)
            << entry.path();
        const bool autosave = entry.path().parent_path().filename() == "Recovery";
        EXPECT_FALSE(entry.is_regular_file() && entry.path().filename() != "filler" && !autosave)
            << "left " << entry.path();
    }
}

// Both tools on both disks. The expected reason depends on the disk alone, so the two tools must
// word the failure alike.
INSTANTIATE_TEST_SUITE_P(
    Disks, EditorDiskTest,
    ::testing::Values(EditorDiskCase{"SpeedOnReadOnly", Disk::readOnly, true, "may not write"},
                      EditorDiskCase{"SpeedOnFull", Disk::full, true, "not enough space"},
                      EditorDiskCase{"FilterOnReadOnly", Disk::readOnly, false, "may not write"},
                      EditorDiskCase{"FilterOnFull", Disk::full, false, "not enough space"}),
    [](const ::testing::TestParamInfo<EditorDiskCase>& test) {
        return std::string(test.param.name);
    });

}  // namespace
}  // namespace velora::editor::testing
