// The speed panel driven through its buttons on real clips: a tap previews the list with its speed
// at once, the Smooth switch, apply and its render, discard, what save hands on, and failed
// applies.

#include "../trim/TrimTesting.h"
#include "EditorHarness.h"
#include "editing/TimelineMap.h"
#include "editor/PlayerPreview.h"
#include "editor/Toast.h"
#include "editor/curve/CurveEditorView.h"
#include "editor/curve/CurveTool.h"
#include "editor/curve/CurveView.h"
#include "operations/WorkingFiles.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "platform/services/Settings.h"
#include "support/ClipReader.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHalf = 1;     // "0.50"
constexpr int kDouble = 7;   // "2.0"
constexpr int kQuarter = 0;  // "0.25"

class SpeedPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4");
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
        working = fileUrl(workingfiles::speedVideo());
    }
    void openPanel() { QTest::mouseClick(editor->speedBtn, Qt::LeftButton); }
    void apply() {
        QTest::mouseClick(editor->speedView->findChild<QWidget*>("speedApply"), Qt::LeftButton);
    }
    void discard() {
        QTest::mouseClick(editor->speedView->findChild<QWidget*>("speedDiscard"), Qt::LeftButton);
    }

    EditorHarness harness;
    std::string clip;
    QUrl working;
    VideoEditController* editor = nullptr;
};

// What a tap must have made: `factors` (one, the last tapped) as the session's pending edit over
// `applied`, played live by a list player on the original, marked as not applied yet, with
// nothing covering the editor and nothing rendered.
void expectPendingShown(EditorHarness& harness, const std::vector<editing::Edit>& applied,
                        const editing::SpeedEdit& tapped) {
    VideoEditController* editor = harness.editor;
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    ASSERT_TRUE(editor->session().pending());
    EXPECT_TRUE(*editor->session().pending() == editing::Edit(tapped));
    EXPECT_TRUE(editor->session().list().edits == applied) << "nothing applied by the tap";
    auto player = harness.previewPlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->list) << "the preview plays the list, not a file";
    std::vector<editing::Edit> expected = applied;
    expected.push_back(tapped);
    EXPECT_TRUE(player->list->edits == expected);
    EXPECT_EQ(player->list->source, editor->session().list().source);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(editor->player, player);
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::pendingEdit);
    auto* mark = editor->findChild<QLabel*>(QStringLiteral("unappliedMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->text(), "Preview · not applied yet");
}

TEST_F(SpeedPanelTest, ATapPlaysTheListWithItsSpeedAtOnceAndRendersNothing) {
    openPanel();
    harness.speedButton(kHalf)->click();
    // At once, in the tap itself: no overlay, no render, the current clip as it was.
    expectPendingShown(harness, {}, {0.5, false});
    EXPECT_FALSE(fs::exists(working.toLocalFile().toStdString()));
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_FALSE(editor->saveBtn->isVisible());
    EXPECT_TRUE(harness.speedButton(kHalf)->isSelected());
    for (int i : {0, 2, 3, 4, 5, 6, 7}) {
        EXPECT_FALSE(harness.speedButton(i)->isSelected());
    }

    // A second tap in the same opening replaces the pending speed: the list does not stack them.
    ASSERT_TRUE(harness.tapSpeed(kDouble));
    expectPendingShown(harness, {}, {2.0, false});
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(harness.speedButton(kDouble)->isSelected());
    EXPECT_FALSE(harness.speedButton(kHalf)->isSelected());
    EXPECT_FALSE(fs::exists(working.toLocalFile().toStdString()));

    // Save hands the current clip, not the speed that was never applied.
    discard();
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(clip));
}

TEST_F(SpeedPanelTest, TheSmoothSwitchChangesThePreviewAtOnceAndIsRemembered) {
    auto* smooth = editor->speedView->findChild<QCheckBox*>("speedSmooth");
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->text(), "Smooth");
    EXPECT_FALSE(smooth->isChecked());
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kQuarter));
    expectPendingShown(harness, {}, {0.25, false});

    // On and off again: each time the pending speed and the list on show follow at once.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        const auto before = harness.previewPlayer();
        QTest::mouseClick(smooth, Qt::LeftButton);
        ASSERT_EQ(smooth->isChecked(), on);
        EXPECT_NE(harness.previewPlayer(), before) << "a new preview";
        expectPendingShown(harness, {}, {0.25, on});
        EXPECT_TRUE(harness.speedButton(kQuarter)->isSelected());
        // The next run of the app starts with the switch as it was left.
        EXPECT_EQ(platform::Settings().smoothSlowMotion(), on);
    }

    // With the switch on, a tap takes it, and apply applies the smooth speed at once: the
    // preview goes on, no overlay, and the render behind the screen says how far it is.
    QTest::mouseClick(smooth, Qt::LeftButton);
    ASSERT_TRUE(smooth->isChecked());
    ASSERT_TRUE(harness.tapSpeed(kQuarter));
    expectPendingShown(harness, {}, {0.25, true});
    const auto playing = harness.previewPlayer();
    apply();
    const std::vector<editing::Edit> applied{editing::SpeedEdit{0.25, true}};
    EXPECT_TRUE(editor->session().list().edits == applied) << "applied at once";
    EXPECT_FALSE(editor->session().pending());
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(harness.previewPlayer(), playing) << "the list on show goes on";
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("unappliedMark"))->isVisible());
    EXPECT_TRUE(editor->saveBtn->isVisible());
    ASSERT_TRUE(editor->backgroundRender().isBusy());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return editor->backgroundRender().progress() > 0.0f ||
                   !editor->backgroundRender().isBusy();
        },
        120000));
    EXPECT_TRUE(editor->saveBtn->toolTip().startsWith(QStringLiteral("Rendering")) ||
                !editor->backgroundRender().isBusy())
        << editor->saveBtn->toolTip().toStdString();
    ASSERT_TRUE(harness.waitForRender());
    // Four times as long, at the source's 30 pictures a second.
    EXPECT_EQ(editor->currentURL, working);
    EXPECT_EQ(editor->speedURL, working);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 8.0, 0.05);
    EXPECT_EQ(fixtures::readVideoFrames(working.toLocalFile().toStdString()).size(), 240u);
    EXPECT_TRUE(editor->session().list().edits == applied);

    // With the panel closed (out of sight, it takes no clicks) the switch changes nothing but
    // the setting.
    smooth->setChecked(false);
    EXPECT_FALSE(platform::Settings().smoothSlowMotion());
    EXPECT_FALSE(editor->session().pending());
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
}

TEST_F(SpeedPanelTest, DiscardRestartsThePreviewOnTheCurrentClipAndDropsTheSpeed) {
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    discard();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_FALSE(editor->session().pending());
    EXPECT_FALSE(fs::exists(working.toLocalFile().toStdString()));
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);
    EXPECT_FALSE(harness.previewPlayer()->list);
    EXPECT_TRUE(harness.previewPlayer()->isPlaying());
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("unappliedMark"))->isVisible());
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    ASSERT_TRUE(editor->asset);
    EXPECT_EQ(editor->asset->path(), clip);

    // A later opening applied without a tap has nothing to adopt, and no button says otherwise.
    openPanel();
    EXPECT_FALSE(harness.speedButton(kHalf)->isSelected());
    apply();
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(editor->session().list().edits.empty());
    EXPECT_EQ(harness.previewPlayer()->url(), fileUrl(clip));
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(clip));
}

// A speed dropped before a later edit never comes back with it: apply in a later opening keeps
// the current clip and the list as that edit left them.
TEST_F(SpeedPanelTest, ADroppedSpeedIsNotAppliedAfterALaterEdit) {
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    discard();
    // Trimmed, the whole clip kept: another current clip of the same length.
    QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
    QTest::mouseClick(editor->trimView->findChild<QWidget*>("trimDone"), Qt::LeftButton);
    ASSERT_TRUE(harness.waitForRender());
    const QUrl trimmed = editor->currentURL;
    ASSERT_NE(trimmed, fileUrl(clip));
    ASSERT_EQ(editor->session().list().edits.size(), 1u);

    openPanel();
    apply();
    EXPECT_EQ(editor->currentURL, trimmed);
    EXPECT_EQ(editor->session().list().edits.size(), 1u);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 2.0, 0.05);
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, trimmed);
}

TEST_F(SpeedPanelTest, ApplyingWithNothingTappedChangesNothing) {
    openPanel();
    apply();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(editor->speedURL.isEmpty());
    EXPECT_TRUE(editor->session().list().edits.empty());
    EXPECT_TRUE(editor->saveBtn->isVisible());
}

TEST_F(SpeedPanelTest, SpeedsCompoundAcrossAppliesAndTapsAfterAnApplyKeepTheClip) {
    const editing::Edit half = editing::SpeedEdit{0.5, false};
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    ASSERT_TRUE(harness.applySpeedPanel());
    ASSERT_EQ(editor->currentURL, working);
    EXPECT_EQ(editor->speedURL, working);
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_TRUE(harness.previewShowsTheAppliedList());

    // The next tap plays the applied list with it: the current clip stays as it is.
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    expectPendingShown(harness, {half}, {0.5, false});
    EXPECT_EQ(editor->currentURL, working);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
    // ...and a second tap in this opening replaces it: 2.0 after the applied 0.5.
    ASSERT_TRUE(harness.tapSpeed(kDouble));
    expectPendingShown(harness, {half}, {2.0, false});
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);

    // Discarding keeps the first result as the current clip and plays it.
    discard();
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);
    EXPECT_TRUE(editor->session().list().edits.size() == 1 &&
                editor->session().list().edits.front() == half);

    // Two applies of 0.50: four times the length, every frame of the clip in order.
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    ASSERT_TRUE(harness.applySpeedPanel());
    EXPECT_EQ(editor->currentURL, working);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 8.0, 0.05);
    auto frames = fixtures::readVideoFrames(editor->currentURL.toLocalFile().toStdString());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, 0);
    EXPECT_EQ(frames.back().index, 59);
    EXPECT_NEAR(trackSeconds(editor->currentURL, media::MediaType::audio), 8.0, 0.1);
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, working);
}

// What a failed render of an applied speed must leave: the speed applied (the list is kept), the
// current clip whole as it was, the reason said.
struct EditorState {
    QUrl currentURL;
    QUrl speedURL;
    QUrl previewUrl;
    std::vector<editing::Edit> edits;
};

class SpeedFailureTest : public SpeedPanelTest {
  protected:
    EditorState state() {
        return {editor->currentURL, editor->speedURL, harness.previewPlayer()->url(),
                editor->session().list().edits};
    }
    // Taps speed `index` (a preview only, whatever is wrong with the files) and applies it.
    void tapAndApply(int index) {
        ASSERT_TRUE(harness.tapSpeed(index));
        apply();
    }
    // `sameNames` false: the current clip may have moved to another name, its file unchanged.
    void expectFailureLeft(const EditorState& before, const editing::SpeedEdit& applied,
                           const char* words, bool sameNames = true) {
        ASSERT_TRUE(harness.waitForRender());
        EXPECT_TRUE(editor->toast()->isShowing());
        EXPECT_TRUE(editor->toast()->text().contains("could not be made"))
            << editor->toast()->text().toStdString();
        EXPECT_TRUE(editor->toast()->text().contains(words))
            << editor->toast()->text().toStdString();
        const EditorState after = state();
        if (sameNames) {
            EXPECT_EQ(after.currentURL, before.currentURL);
            EXPECT_EQ(after.speedURL, before.speedURL);
        }
        std::vector<editing::Edit> kept = before.edits;
        kept.push_back(applied);
        EXPECT_TRUE(after.edits == kept) << "the speed stays applied";
        EXPECT_FALSE(editor->isCurrentClipOfList()) << "its clip could not be made";
        EXPECT_FALSE(editor->session().pending());
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
        EXPECT_TRUE(editor->saveBtn->isVisible());  // the panel has closed
    }
};

TEST_F(SpeedFailureTest, AnUnreadableClipLeavesEverythingAsItWas) {
    openPanel();
    const EditorState before = state();
    std::ofstream(clip, std::ios::trunc) << "no longer a movie";
    tapAndApply(kHalf);
    expectFailureLeft(before, {0.5, false}, "");
    EXPECT_FALSE(fs::exists(workingfiles::speedVideo()));
}

TEST_F(SpeedFailureTest, AFolderThatCannotBeMadeLeavesEverythingAsItWas) {
    fs::create_directories(documentsDirectory());
    std::ofstream(documentsDirectory() + "/SpeedVideo") << "a file in the folder's place";
    openPanel();
    const EditorState before = state();
    tapAndApply(kQuarter);
    expectFailureLeft(before, {0.25, false}, "SpeedVideo");
    EXPECT_TRUE(fs::is_regular_file(documentsDirectory() + "/SpeedVideo"));
}

TEST_F(SpeedFailureTest, NoRoomOnDiskKeepsTheEarlierRenderIntact) {
    openPanel();
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    ASSERT_TRUE(harness.applySpeedPanel());
    ASSERT_EQ(editor->currentURL, working);
    openPanel();
    const EditorState before = state();
    const auto sizeBefore = fs::file_size(workingfiles::speedVideo());

    // Files may grow to 16 KiB: the render runs out of room part-way.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    tapAndApply(kQuarter);
    const bool ended = harness.waitForRender();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(ended);

    // The earlier render stays the current clip, set aside from the name the apply rendered into.
    expectFailureLeft(before, {0.25, false}, "", false);
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::speedSource()));
    EXPECT_EQ(editor->speedURL, editor->currentURL);
    // Whole, and nothing half-written beside it.
    EXPECT_EQ(fs::file_size(workingfiles::speedSource()), sizeBefore);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
    for (const auto& entry :
         fs::directory_iterator(fs::path(workingfiles::speedVideo()).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "SpeedSource.m4v");
    }
    // With room again, Save renders the kept list and hands over that: 2 s at 0.5 then 0.25.
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.result != nullptr; }, 120000));
    EXPECT_EQ(harness.result->sharevideoURL, working);
    EXPECT_NEAR(pictureSeconds(harness.result->sharevideoURL), 16.0, 0.05);
}

// On Velora's real player: a tap plays the list from the original at once, and at known times of
// the edited timeline the preview shows the source picture the list's time map says (the factor
// really applied), the very picture the render of the list shows there after apply; a curve's
// preset over the applied speed the same.
TEST(SpeedPreviewOnThePlayerTest, ATapOrACurveShowsTheSourcePictureTheListMapsEachTimeTo) {
    EditorHarness harness(std::make_unique<PlayerPreviewFactory>());
    const std::string clip = harness.makeClip("clip.mp4", 2.0);
    VideoEditController* editor = harness.openEditor(clip);
    ASSERT_NE(editor, nullptr);
    auto* view = qobject_cast<PlayerView*>(editor->vcPlayer->view());
    ASSERT_NE(view, nullptr);
    const std::shared_ptr<const media::Asset> source = media::Asset::open(clip);
    ASSERT_TRUE(source);
    const media::AssetTrack pictures = source->tracksWithMediaType(media::MediaType::video).at(0);
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);

    // The index makeClip drew into the picture the preview shows once a seek to `seconds` of
    // the timeline has landed; -1 when no picture with a readable index came.
    auto shownIndexAt = [&](double seconds, int expected) {
        const std::shared_ptr<Player> player = view->player();
        player->seek(media::Time::fromSeconds(seconds, 600));
        int shown = -1;
        (void)QTest::qWaitFor(
            [&] {
                shown = trimtesting::frameIndexOf(player->currentPicture());
                return shown == expected;
            },
            10000);
        return shown;
    };
    // The source picture on show at `seconds` of `factor`'s timeline, as editing's time map says.
    auto mappedIndex = [&](double factor, double seconds) {
        editing::TimelineMap map =
            editing::TimelineMap::playing(source, pictures, pictures.timeRange);
        map.speed(factor);
        const std::optional<media::Time> at =
            map.sourceTimeAt(media::Time::fromSeconds(seconds, 600));
        return at ? static_cast<int>(std::floor(at->seconds() * 30 + 1e-6)) : -1;
    };

    struct Case {
        int button;
        double factor;
        std::vector<double> times;  // of the edited timeline
    };
    const Case cases[] = {
        {kHalf, 0.5, {0.5, 2.1, 3.5}},
        {kDouble, 2.0, {0.2, 0.55, 0.9}},
        {kQuarter, 0.25, {1.0, 6.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        ASSERT_TRUE(harness.tapSpeed(c.button));
        ASSERT_TRUE(view->player());
        EXPECT_TRUE(view->player()->currentItemPath().isEmpty()) << "the list, not a file";
        EXPECT_NEAR(view->player()->duration().seconds(), 2.0 / c.factor, 0.05);
        editor->player->pause();
        for (double seconds : c.times) {
            SCOPED_TRACE(seconds);
            const int expected = mappedIndex(c.factor, seconds);
            ASSERT_GE(expected, 0);
            EXPECT_EQ(expected, static_cast<int>(std::floor(seconds * c.factor * 30 + 1e-6)));
            EXPECT_EQ(shownIndexAt(seconds, expected), expected);
        }
    }

    // Applied, the render shows the same pictures at the same times.
    ASSERT_TRUE(harness.applySpeedPanel());
    ASSERT_EQ(editor->currentURL, fileUrl(workingfiles::speedVideo()));
    const std::vector<fixtures::DecodedFrame> rendered =
        fixtures::readVideoFrames(workingfiles::speedVideo());
    for (double seconds : cases[2].times) {
        SCOPED_TRACE(seconds);
        auto shown = std::find_if(rendered.rbegin(), rendered.rend(), [&](const auto& frame) {
            return frame.seconds <= seconds + 1e-6;
        });
        ASSERT_NE(shown, rendered.rend());
        EXPECT_EQ(shown->index, mappedIndex(0.25, seconds));
    }

    // A curve preset over the applied speed: at once, each time shows the source picture the
    // composed map (the speed, then the curve along its timeline) says.
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
    harness.speedButton(curve::kCurveEntryTag)->click();
    auto* curveView = editor->findChild<curve::CurveView*>("curveView");
    ASSERT_NE(curveView, nullptr);
    curveView->findChild<ui::ToolButton*>("curvePreset-slow-middle")->click();
    const std::shared_ptr<const curves::SpeedCurve> shape = curveView->editor()->curve();
    ASSERT_TRUE(shape);
    ASSERT_TRUE(editor->session().pending());
    EXPECT_TRUE(view->player()->currentItemPath().isEmpty()) << "the list, not a file";
    EXPECT_NEAR(view->player()->duration().seconds(), shape->targetSecondsFor(8.0), 0.05);
    editor->player->pause();
    for (double seconds : {0.5, 4.0, 7.5}) {
        SCOPED_TRACE(seconds);
        editing::TimelineMap map =
            editing::TimelineMap::playing(source, pictures, pictures.timeRange);
        map.speed(0.25);
        map.curve(shape);
        const std::optional<media::Time> at =
            map.sourceTimeAt(media::Time::fromSeconds(seconds, 600));
        ASSERT_TRUE(at);
        const int expected = static_cast<int>(std::floor(at->seconds() * 30 + 1e-6));
        EXPECT_EQ(expected, static_cast<int>(
                                std::floor(shape->sourceSecondsFor(seconds) * 0.25 * 30 + 1e-6)));
        EXPECT_EQ(shownIndexAt(seconds, expected), expected);
    }
}

}  // namespace
}  // namespace velora::editor::testing
