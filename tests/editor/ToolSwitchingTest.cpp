// Choosing a tool while another tool's panel is open, for every pair: the panel chosen last is the
// one on show, the other closes without applying anything, the preview shows the current clip
// again (never the un-applied render or filter preview of the closed panel), and save shows
// whenever neither the speed nor the filter panel is open.

#include "EditorHarness.h"
#include "editing/EditingSession.h"
#include "editor/FilterStripButton.h"
#include "ui/BottomConstraint.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace velora::editor::testing {
namespace {

constexpr int kHalf = 1;  // "0.50"
constexpr int kNoir = 5;

// What is open when the next tool is chosen, with the result it shows.
enum class From { nothing, speedTapped, filterWithPreview, trim };

std::ostream& operator<<(std::ostream& out, From from) {
    const char* names[] = {"Nothing", "SpeedTapped", "FilterWithPreview", "Trim"};
    return out << names[static_cast<int>(from)];
}
std::ostream& operator<<(std::ostream& out, Tool tool) {
    const char* names[] = {"Speed", "Filter", "Reverse", "Trim", "Music"};
    return out << names[static_cast<int>(tool)];
}

class ToolSwitchingTest : public ::testing::TestWithParam<std::tuple<From, Tool>> {
  protected:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4", 1.5);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }
    ui::ToolButton* toolButton(Tool tool) const {
        ui::ToolButton* buttons[] = {editor->speedBtn, editor->filterBtn, editor->reverseBtn,
                                     editor->trimBtn, editor->musicBtn};
        return buttons[static_cast<int>(tool)];
    }
    void open(From from) {
        switch (from) {
            case From::nothing:
                return;
            case From::speedTapped:
                QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
                ASSERT_TRUE(harness.tapSpeed(kHalf));
                return;
            case From::filterWithPreview:
                QTest::mouseClick(editor->filterBtn, Qt::LeftButton);
                for (auto* button :
                     editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
                    if (button->tag() == kNoir) {
                        QTest::mouseClick(button, Qt::LeftButton);
                    }
                }
                ASSERT_TRUE(harness.previewPlayer()->list);
                ASSERT_TRUE(harness.previewPlayer()->list->edits ==
                            std::vector<editing::Edit>{editing::FilterEdit{"Noir"}});
                return;
            case From::trim:
                QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
                ASSERT_TRUE(editor->trimView->isVisible());
                return;
        }
    }
    bool unappliedMarkShown() const {
        auto* mark = editor->findChild<QLabel*>(QStringLiteral("unappliedMark"));
        return mark != nullptr && mark->isVisible();
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

TEST_P(ToolSwitchingTest, TheToolChosenLastIsOnShowAndNothingUnappliedOutlivesItsPanel) {
    const auto [from, to] = GetParam();
    open(from);
    const bool previewWasUnapplied = from == From::speedTapped || from == From::filterWithPreview;
    EXPECT_EQ(unappliedMarkShown(), previewWasUnapplied);
    EXPECT_EQ(editor->saveBtn->isVisible(), !previewWasUnapplied);
    // Choosing the open panel's own tool again keeps it, with its result.
    const bool sameTool = (from == From::speedTapped && to == Tool::speed) ||
                          (from == From::filterWithPreview && to == Tool::filter);

    QTest::mouseClick(toolButton(to), Qt::LeftButton);
    if (to == Tool::reverse) {
        // The panel closes at the tap, before the reversal applies; no overlay covers it.
        EXPECT_FALSE(harness.window.progressOverlay().isShown());
        EXPECT_EQ(editor->openPanel(), Panel::none);
        EXPECT_EQ(editor->currentURL, fileUrl(clip));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->session().list().edits.empty(); }));
        ASSERT_TRUE(harness.waitForRender());
        EXPECT_NE(editor->currentURL, fileUrl(clip));  // the reversal of the current clip
        // Only the reversal: a speed or filter tried before is not applied with it.
        const std::vector<editing::Edit> reversedOnly{editing::ReverseEdit{}};
        EXPECT_TRUE(editor->session().list().edits == reversedOnly);
    } else {
        EXPECT_EQ(editor->currentURL, fileUrl(clip));  // nothing was applied
    }

    // Which panel is on show.
    const Panel expected = to == Tool::speed    ? Panel::speed
                           : to == Tool::filter ? Panel::filter
                           : to == Tool::trim   ? Panel::trim
                                                : Panel::none;
    EXPECT_EQ(editor->openPanel(), expected);
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(),
              expected == Panel::speed ? panel::speedShown : panel::speedHidden);
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(),
              expected == Panel::filter ? panel::filterShown : panel::filterHidden);
    EXPECT_EQ(editor->trimView->isVisible(), expected == Panel::trim);
    EXPECT_EQ(editor->musicToolView->isVisible(), to == Tool::music);
    EXPECT_TRUE(toolButton(to)->isSelected());

    // Save shows unless speed or filter is open.
    EXPECT_EQ(editor->saveBtn->isVisible(), expected != Panel::speed && expected != Panel::filter);
    if (sameTool) {
        EXPECT_NE(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
        EXPECT_TRUE(unappliedMarkShown());
        return;
    }
    // The preview shows the current clip.
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_FALSE(unappliedMarkShown());
    ASSERT_TRUE(harness.previewPlayer());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_FALSE(harness.previewPlayer()->pictureHandler());
    // The dropped edit is gone: nothing later can apply it.
    EXPECT_FALSE(editor->session().pending());
    if (editor->saveBtn->isVisible()) {
        QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
        ASSERT_NE(harness.result, nullptr);
        EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPanelToEveryTool, ToolSwitchingTest,
                         ::testing::Combine(::testing::Values(From::nothing, From::speedTapped,
                                                              From::filterWithPreview, From::trim),
                                            ::testing::Values(Tool::speed, Tool::filter,
                                                              Tool::reverse, Tool::trim,
                                                              Tool::music)),
                         [](const auto& row) {
                             std::ostringstream name;
                             name << std::get<0>(row.param) << "To" << std::get<1>(row.param);
                             return name.str();
                         });

}  // namespace
}  // namespace velora::editor::testing
