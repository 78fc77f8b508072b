// The speed and filter strips in a phone-wide editor: a hint at the end where more buttons lie
// beyond, and every opening of the panel starting from the first button, so that a click lands
// where it always does.

#include "EditorHarness.h"
#include "editor/StripScrolling.h"
#include "ui/ToolButton.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace velora::editor::testing {
namespace {

struct StripCase {
    const char* name;
    QScrollArea* VideoEditController::*strip;
    void (VideoEditController::*open)(QWidget*);
    QPointer<ui::ToolButton> VideoEditController::*button;
};
std::ostream& operator<<(std::ostream& out, const StripCase& row) {
    return out << row.name;
}

class StripScrollingTest : public ::testing::TestWithParam<StripCase> {
  protected:
    void SetUp() override {
        harness.window.resize(390, 844);
        editor = harness.openEditor(harness.makeClip("clip.mp4", 2.0));
        ASSERT_NE(editor, nullptr);
    }
    void open() {
        const StripCase& row = GetParam();
        (editor->*row.open)(editor->*row.button);
        QCoreApplication::processEvents();
    }
    QScrollArea* strip() const { return editor->*GetParam().strip; }

    EditorHarness harness;
    VideoEditController* editor = nullptr;
};

TEST_P(StripScrollingTest, TheEndsShowWhatLiesBeyondAndEachOpeningStartsAtTheFirstButton) {
    open();
    QScrollBar* bar = strip()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "a phone-wide strip holds more than it shows";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(stripHasMoreBefore(strip()));
    EXPECT_TRUE(stripHasMoreAfter(strip()));
    // The fade shows over the right end, not the left.
    const QImage shown = strip()->grab().toImage();
    const QImage bare = [&] {
        strip()->findChild<QWidget*>(QStringLiteral("moreBeyondHint"))->hide();
        QImage image = strip()->grab().toImage();
        strip()->findChild<QWidget*>(QStringLiteral("moreBeyondHint"))->show();
        return image;
    }();
    EXPECT_NE(shown.copy(shown.width() - 30, 0, 30, shown.height()),
              bare.copy(bare.width() - 30, 0, 30, bare.height()));
    EXPECT_EQ(shown.copy(0, 0, 30, shown.height()), bare.copy(0, 0, 30, bare.height()));

    bar->setValue(bar->maximum());
    EXPECT_TRUE(stripHasMoreBefore(strip()));
    EXPECT_FALSE(stripHasMoreAfter(strip()));

    // Closed and opened again, the strip is back at its start.
    editor->closePanelWithoutApplying();
    open();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(stripHasMoreBefore(strip()));
}

INSTANTIATE_TEST_SUITE_P(Strips, StripScrollingTest,
                         ::testing::Values(StripCase{"Speed", &VideoEditController::speedScrollView,
                                                     &VideoEditController::speedBtnAction,
                                                     &VideoEditController::speedBtn},
                                           StripCase{"Filter",
                                                     &VideoEditController::filterScrollView,
                                                     &VideoEditController::filterBtnAction,
                                                     &VideoEditController::filterBtn}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velora::editor::testing
