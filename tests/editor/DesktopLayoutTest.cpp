// The editor in windows of a phone's and of desktop sizes: at desktop sizes an open panel spans
// the preview's width and lies below the picture, never over it, and the trim strip and slider are
// as wide as the preview; at a phone's size the panels keep the phone's width over the picture.

#include "EditorHarness.h"
#include "controls/RangeSlider.h"
#include "editor/FrameStripView.h"
#include "ui/CentredContent.h"
#include "ui/ToolButton.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace velora::editor::testing {
namespace {

// Opens a clip in a window of each given size and compares widget rectangles, with the desktop
// flag choosing which layout is expected. Rectangles from different parents are mapped into the
// editor's coordinates first, and they are read only after pending events have run, because a
// resize or a panel change may not have reached the layout before that.
struct WindowCase {
    const char* name;
    QSize window;
    bool desktop;
};
// GoogleTest prints a parameter through this operator, so a failure shows the row's name instead
// of its raw bytes.
std::ostream& operator<<(std::ostream& out, const WindowCase& row) {
    return out << row.name;
}

class DesktopLayoutTest : public ::testing::TestWithParam<WindowCase> {
  protected:
    // A fatal failure here keeps the test body from running, so the tests use editor without
    // checking it again.
    void SetUp() override {
        editor = harness.openEditor(harness.makeClip("clip.mp4", 3.0));
        ASSERT_NE(editor, nullptr);
        harness.window.resize(GetParam().window);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return harness.window.size() == GetParam().window; }, 5000));
        settle();
    }
    static void settle() {
        // Handling one event can post another, so a single pass might stop before the layout is
        // final.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
    }
    // `widget`'s frame in the editor's coordinates.
    QRect inEditor(const QWidget* widget) const {
        // mapTo needs the editor to be an ancestor of the widget.
        return QRect(widget->mapTo(editor, QPoint(0, 0)), widget->size());
    }

    EditorHarness harness;
    VideoEditController* editor = nullptr;
};

TEST_P(DesktopLayoutTest, OpenPanelsDockBelowThePictureAtDesktopSizes) {
    const WindowCase& row = GetParam();
    const QRect previewBefore = inEditor(editor->playerView);
    struct Opened {
        const char* name;
        std::function<void()> open;
        QWidget* panel;
    };
    // The panel pointers are copied while this array is built, before either lambda runs, so both
    // views must exist before they are opened.
    const Opened panels[] = {
        {"speed", [&] { editor->speedBtnAction(editor->speedBtn.data()); }, editor->speedView},
        {"filter", [&] { editor->filterBtnAction(editor->filterBtn.data()); }, editor->filterView}};
    for (const Opened& opened : panels) {
        SCOPED_TRACE(opened.name);
        opened.open();
        settle();
        const QRect panel = inEditor(opened.panel);
        const QRect picture = inEditor(editor->playerView);
        // The panel's visible part: above the tool bar, raised over its lowest part.
        const QRect visible =
            panel.intersected(QRect(0, 0, editor->width(), inEditor(editor->bottomView).top()));
        ASSERT_FALSE(visible.isEmpty());
        if (row.desktop) {
            EXPECT_EQ(panel.width(), editor->containerView->width() - 24)
                << "as wide as the preview";
            EXPECT_EQ(panel.left(), picture.left());
            // QRect::bottom() is top + height - 1: a picture at 100 with height 400 ends at 499,
            // so a panel starting at 500 passes.
            EXPECT_LE(picture.bottom(), visible.top()) << "the picture ends above the panel";
            EXPECT_EQ(editor->vcPlayer->view()->geometry(), editor->playerView->rect());
        } else {
            EXPECT_EQ(panel.width(), std::min(editor->width(), ui::phoneContentWidth));
            EXPECT_TRUE(picture.intersects(visible)) << "a phone's panel slides over the picture";
        }
        // Nothing is applied, so the next panel starts from the same clip and layout.
        editor->closePanelWithoutApplying();
        settle();
        EXPECT_EQ(inEditor(editor->playerView), previewBefore)
            << "closed, the picture has its room";
    }
}

TEST_P(DesktopLayoutTest, TheTrimStripAndSliderAreAsWideAsThePreview) {
    editor->trimBtnAction(editor->trimBtn.data());
    settle();
    const int previewWidth = editor->videoPlayerView->width();
    EXPECT_EQ(editor->imageFrameView->width(), previewWidth);
    ASSERT_NE(editor->rangSlider, nullptr);
    EXPECT_EQ(editor->rangSlider->width(), previewWidth);
    EXPECT_EQ(editor->trimView->geometry(), editor->playerView->geometry());
    EXPECT_GE(editor->imageFrameView->columnCount(), FrameStripView::minimumColumnCount);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, DesktopLayoutTest,
                         ::testing::Values(WindowCase{"Phone", {390, 844}, false},
                                           WindowCase{"Laptop", {1280, 800}, true},
                                           WindowCase{"FullHd", {1920, 1080}, true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velora::editor::testing
