// The curve view under Qt's offscreen platform: dragging points, adding one by tapping the line,
// removing one by dragging it off, the presets and the length shown; and the whole road in the
// editor: the speed panel's "Curve" entry, the curve played at once as presets and points change,
// apply.
#include "EditorHarness.h"
#include "editor/curve/CurveEditorView.h"
#include "editor/curve/CurveTool.h"
#include "editor/curve/CurveView.h"
#include "operations/WorkingFiles.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace velora::editor::curve {
namespace {

namespace fs = std::filesystem;
using curves::CurvePoint;

class CurveViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(390, 380);
        view.show();
        editor = view.editor();
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(editor, Qt::LeftButton, {}, from);
        QPoint step = (to - from) / 4;
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseMove(editor, i == 4 ? to : from + step * i);
        }
        QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    }
    QPoint at(size_t index) const { return editor->pointPosition(index).toPoint(); }

    CurveView view{4.0};
    CurveEditorView* editor = nullptr;
};

TEST_F(CurveViewTest, TapOnTheLineAddsAPointAndTapsElsewhereDoNot) {
    EXPECT_EQ(editor->points(), (std::vector<CurvePoint>{{0, 1}, {4, 1}}));
    EXPECT_EQ(view.durationText(), "4.0 s → 4.0 s");
    const QRectF area = editor->plotArea();
    // Far above the 1x line: nothing.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(int(area.center().x()), int(area.top())));
    EXPECT_EQ(editor->points().size(), 2u);
    // On the line, at a quarter of the clip: a point there, at the curve's speed.
    const QPoint onLine(int(area.left() + area.width() / 4), at(0).y());
    QTest::mouseClick(editor, Qt::LeftButton, {}, onLine);
    ASSERT_EQ(editor->points().size(), 3u);
    EXPECT_NEAR(editor->points()[1].sourceSeconds, 1.0, 0.05);
    EXPECT_NEAR(editor->points()[1].speed, 1.0, 1e-9);
}

TEST_F(CurveViewTest, DraggingMovesPointsTheEndsKeepTheirTimesAndTheLengthFollows) {
    const QRectF area = editor->plotArea();
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(int(area.center().x()), at(0).y()));
    ASSERT_EQ(editor->points().size(), 3u);
    // The middle point down to the bottom: 0.25x, and the clip gets longer.
    drag(at(1), QPoint(at(1).x(), int(area.bottom()) + 10));
    EXPECT_NEAR(editor->points()[1].speed, 0.25, 1e-9);
    EXPECT_NEAR(editor->points()[1].sourceSeconds, 2.0, 0.05);
    auto curve = editor->curve();
    ASSERT_TRUE(curve);
    EXPECT_GT(curve->targetSecondsFor(4.0), 8.0);
    EXPECT_EQ(view.durationText(),
              QStringLiteral("4.0 s → %1 s").arg(curve->targetSecondsFor(4.0), 0, 'f', 1));
    // It cannot pass its neighbours.
    drag(at(1), QPoint(int(area.right()) + 5, at(1).y()));
    EXPECT_LT(editor->points()[1].sourceSeconds, 4.0);
    // The last point up to the top: 4x, still at the clip's end.
    drag(at(2), QPoint(int(area.left()), int(area.top())));
    EXPECT_DOUBLE_EQ(editor->points()[2].sourceSeconds, 4.0);
    EXPECT_NEAR(editor->points()[2].speed, 4.0, 1e-9);
}

TEST_F(CurveViewTest, DraggingAPointOffTheViewRemovesItButNeverAnEnd) {
    view.choosePreset(*curves::findCurvePreset("pulse"));
    const size_t count = editor->points().size();
    ASSERT_EQ(count, 6u);
    drag(at(2), QPoint(at(2).x(), editor->height() + 60));
    ASSERT_EQ(editor->points().size(), count - 1);
    // Dragged off and brought back: kept.
    const CurvePoint kept = editor->points()[2];
    QTest::mousePress(editor, Qt::LeftButton, {}, at(2));
    QTest::mouseMove(editor, QPoint(at(2).x(), -80));
    QTest::mouseMove(editor, at(2) + QPoint(0, 1));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at(2) + QPoint(0, 1));
    EXPECT_EQ(editor->points().size(), count - 1);
    EXPECT_NEAR(editor->points()[2].sourceSeconds, kept.sourceSeconds, 0.02);
    // The ends stay whatever is done to them.
    drag(at(0), QPoint(at(0).x(), editor->height() + 60));
    EXPECT_EQ(editor->points().size(), count - 1);
    EXPECT_EQ(editor->points().front().sourceSeconds, 0.0);
}

TEST_F(CurveViewTest, APresetFromTheStripFillsTheClip) {
    auto* button = view.findChild<ui::ToolButton*>("curvePreset-flash-in");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->image(ui::ToolButton::State::Normal).isNull());
    button->click();
    const auto& fractions = curves::findCurvePreset("flash-in")->fractions;
    ASSERT_EQ(editor->points().size(), fractions.size());
    EXPECT_DOUBLE_EQ(editor->points().back().sourceSeconds, 4.0);
    EXPECT_DOUBLE_EQ(editor->points()[1].speed, fractions[1].speed);
}

TEST(CurveToolInTheEditor, APresetOrPointsPlayAtOnceAndApplyRendersTheCurve) {
    testing::EditorHarness harness;
    const std::string clip = harness.makeClip("clip.mp4", 1.0);
    VideoEditController* editor = harness.openEditor(clip);
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
    auto* entry = editor->speedScrollView->findChild<ui::ToolButton*>("curveEntry");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->tag(), kCurveEntryTag);
    entry->click();
    auto* view = editor->findChild<CurveView*>("curveView");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    // What the preview must play for the curve on show: the list with it pending, at once.
    auto expectCurveOnShow = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(harness.window.progressOverlay().isShown());
        const editing::Edit edit = editing::CurveEdit{{}, view->points(), false};
        ASSERT_TRUE(editor->session().pending());
        EXPECT_TRUE(*editor->session().pending() == edit);
        ASSERT_TRUE(harness.previewPlayer()->list);
        EXPECT_TRUE(harness.previewPlayer()->list->edits == std::vector<editing::Edit>{edit});
        EXPECT_TRUE(harness.previewPlayer()->isPlaying());
        EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::pendingEdit);
        EXPECT_EQ(editor->currentURL, testing::fileUrl(clip));
        EXPECT_TRUE(entry->isSelected());
    };

    // A preset from the strip.
    view->findChild<ui::ToolButton*>("curvePreset-slow-middle")->click();
    expectCurveOnShow("preset");
    auto curve = view->editor()->curve();
    // The playhead follows the preview back into the source's time.
    harness.previewPlayer()->seek(media::Time::fromSeconds(0.5, 600));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->editor()->playheadSeconds() &&
               std::abs(*view->editor()->playheadSeconds() - curve->sourceSecondsFor(0.5)) < 1e-6;
    }));

    // A point dragged: the preview follows once the drag ends.
    CurveEditorView* shape = view->editor();
    const QPoint from = shape->pointPosition(1).toPoint();
    const auto before = harness.previewPlayer();
    QTest::mousePress(shape, Qt::LeftButton, {}, from);
    QTest::mouseMove(shape, from + QPoint(0, -10));
    QTest::mouseMove(shape, from + QPoint(0, -20));
    EXPECT_EQ(harness.previewPlayer(), before) << "not at every step of the drag";
    QTest::mouseRelease(shape, Qt::LeftButton, {}, from + QPoint(0, -20));
    ASSERT_NE(view->points(), curves::findCurvePreset("slow-middle")->fractions);
    EXPECT_NE(harness.previewPlayer(), before);
    expectCurveOnShow("dragged");
    EXPECT_FALSE(fs::exists(workingfiles::speedVideo())) << "nothing rendered before apply";

    // Apply renders the curve on show and makes it the current clip.
    curve = view->editor()->curve();
    const editing::Edit applied = editing::CurveEdit{{}, view->points(), false};
    view->findChild<QPushButton*>("curveApply")->click();
    EXPECT_TRUE(editor->session().list().edits == std::vector<editing::Edit>{applied})
        << "applied at once";
    ASSERT_TRUE(harness.waitForRender());
    const QUrl working = testing::fileUrl(workingfiles::speedVideo());
    EXPECT_EQ(editor->currentURL, working);
    EXPECT_EQ(editor->speedURL, working);
    EXPECT_TRUE(editor->session().list().edits == std::vector<editing::Edit>{applied});
    EXPECT_NEAR(testing::pictureSeconds(working), curve->targetSecondsFor(curve->sourceSeconds()),
                1.0 / 30);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->findChild<CurveView*>("curveView"); }));
}

}  // namespace
}  // namespace velora::editor::curve
