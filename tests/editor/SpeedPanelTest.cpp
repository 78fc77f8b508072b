// The speed panel driven through its buttons on real clips: renders, apply, discard, what save
// hands on, and failed renders.

#include "EditorHarness.h"
#include "editor/Toast.h"
#include "operations/WorkingFiles.h"
#include "platform/services/Settings.h"
#include "support/ClipReader.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/resource.h>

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

TEST_F(SpeedPanelTest, ARenderPlaysInThePreviewWithoutChangingTheCurrentClip) {
    openPanel();
    harness.speedButton(kHalf)->click();
    // The overlay takes the screen at once, with the status text.
    EXPECT_TRUE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(harness.window.progressOverlay().status(), "Please wait...");
    EXPECT_EQ(harness.window.progressOverlay().defaultMaskType(),
              ui::ProgressOverlay::MaskType::Gradient);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !harness.window.progressOverlay().isShown(); }, 120000));

    EXPECT_EQ(editor->speedURL, working);
    EXPECT_NEAR(pictureSeconds(editor->speedURL), 4.0, 0.05);
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    auto player = harness.previewPlayer();
    EXPECT_EQ(player->url(), editor->speedURL);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(editor->player, player);
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    EXPECT_TRUE(harness.speedButton(kHalf)->isSelected());
    for (int i : {0, 2, 3, 4, 5, 6, 7}) {
        EXPECT_FALSE(harness.speedButton(i)->isSelected());
    }

    // A second render in the same opening reads the same current clip, not the first result.
    ASSERT_TRUE(harness.renderSpeed(kDouble));
    EXPECT_EQ(editor->speedURL, working);
    EXPECT_NEAR(pictureSeconds(editor->speedURL), 1.0, 0.05);
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(harness.speedButton(kDouble)->isSelected());
    EXPECT_FALSE(harness.speedButton(kHalf)->isSelected());

    // Save hands the current clip, not the render that was never applied.
    discard();
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(clip));
}

TEST_F(SpeedPanelTest, TheSmoothSwitchIsRememberedAndItsRenderSaysHowFarItIs) {
    auto* smooth = editor->speedView->findChild<QCheckBox*>("speedSmooth");
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->text(), "Smooth");
    EXPECT_FALSE(smooth->isChecked());
    openPanel();
    QTest::mouseClick(smooth, Qt::LeftButton);
    ASSERT_TRUE(smooth->isChecked());

    harness.speedButton(kQuarter)->click();
    ui::ProgressOverlay& overlay = harness.window.progressOverlay();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return overlay.shownProgress().value_or(0.0f) > 0.0f || !overlay.isShown(); },
        120000));
    EXPECT_GT(overlay.shownProgress().value_or(0.0f), 0.0f) << "the overlay says how far it is";
    EXPECT_EQ(overlay.status(), "Please wait...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isShown(); }, 120000));
    // Four times as long, at the source's 30 pictures a second.
    EXPECT_NEAR(pictureSeconds(editor->speedURL), 8.0, 0.05);
    EXPECT_EQ(fixtures::readVideoFrames(editor->speedURL.toLocalFile().toStdString()).size(), 240u);

    // The next run of the app starts with the switch as it was left.
    EXPECT_TRUE(platform::Settings().smoothSlowMotion());
    QTest::mouseClick(smooth, Qt::LeftButton);
    EXPECT_FALSE(platform::Settings().smoothSlowMotion());
}

TEST_F(SpeedPanelTest, DiscardRestartsThePreviewOnTheCurrentClipAndDropsTheRender) {
    openPanel();
    ASSERT_TRUE(harness.renderSpeed(kHalf));
    discard();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(editor->speedURL.isEmpty());
    EXPECT_FALSE(fs::exists(working.toLocalFile().toStdString()));
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);
    EXPECT_TRUE(harness.previewPlayer()->isPlaying());
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    ASSERT_TRUE(editor->asset);
    EXPECT_EQ(editor->asset->path(), clip);

    // A later opening applied without a tap has nothing to adopt, and no button says otherwise.
    openPanel();
    EXPECT_FALSE(harness.speedButton(kHalf)->isSelected());
    apply();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_EQ(harness.previewPlayer()->url(), fileUrl(clip));
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, fileUrl(clip));
}

// A render made before a later edit is not that edit's clip at another speed: apply keeps the
// current clip, whether the render is on show (apply right after) or not.
TEST_F(SpeedPanelTest, ApplyAdoptsOnlyARenderOfTheClipThatIsCurrentNow) {
    openPanel();
    ASSERT_TRUE(harness.renderSpeed(kHalf));
    discard();
    // Trimmed, the whole clip kept: another current clip of the same length.
    QTest::mouseClick(editor->trimBtn, Qt::LeftButton);
    QTest::mouseClick(editor->trimView->findChild<QWidget*>("trimDone"), Qt::LeftButton);
    ASSERT_TRUE(harness.waitForRender());
    const QUrl trimmed = editor->currentURL;
    ASSERT_NE(trimmed, fileUrl(clip));

    openPanel();
    apply();
    EXPECT_EQ(editor->currentURL, trimmed);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 2.0, 0.05);
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_NE(harness.result, nullptr);
    EXPECT_EQ(harness.result->sharevideoURL, trimmed);
}

TEST_F(SpeedPanelTest, ApplyingWithNothingRenderedChangesNothing) {
    openPanel();
    apply();
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(editor->speedURL.isEmpty());
    EXPECT_TRUE(editor->saveBtn->isVisible());
}

TEST_F(SpeedPanelTest, SpeedsCompoundAcrossAppliesAndRendersAfterAnApplyKeepTheirInput) {
    openPanel();
    ASSERT_TRUE(harness.renderSpeed(kHalf));
    apply();
    ASSERT_EQ(editor->currentURL, working);
    const QUrl firstApplied = editor->currentURL;

    // The next render reads the working file it is about to replace.
    openPanel();
    ASSERT_TRUE(harness.renderSpeed(kHalf));
    EXPECT_EQ(editor->speedURL, working);
    EXPECT_NEAR(pictureSeconds(editor->speedURL), 8.0, 0.05);
    // The current clip is still the first result (4 s), whatever its file is called now.
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
    EXPECT_NE(editor->currentURL, editor->speedURL);
    // ...so a second render in this opening starts from it too: 2.0 gives 2 s, not 4 s.
    ASSERT_TRUE(harness.renderSpeed(kDouble));
    EXPECT_NEAR(pictureSeconds(editor->speedURL), 2.0, 0.05);
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);

    // Discarding keeps the first result as the current clip and plays it.
    discard();
    EXPECT_NEAR(pictureSeconds(editor->currentURL), 4.0, 0.05);
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);

    // Two applies of 0.50: four times the length, every frame of the clip in order.
    openPanel();
    ASSERT_TRUE(harness.renderSpeed(kHalf));
    apply();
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
    EXPECT_EQ(firstApplied, working);
}

// What a failed render must leave as it was.
struct EditorState {
    QUrl currentURL;
    QUrl speedURL;
    QUrl previewUrl;
    int selectedSpeed;
};

class SpeedFailureTest : public SpeedPanelTest {
  protected:
    EditorState state() {
        int selected = -1;
        for (int i = 0; i < 8; ++i) {
            if (harness.speedButton(i)->isSelected()) {
                selected = i;
            }
        }
        return {editor->currentURL, editor->speedURL, harness.previewPlayer()->url(), selected};
    }
    void expectFailureLeft(const EditorState& before, const char* words) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !harness.window.progressOverlay().isShown(); }, 120000));
        EXPECT_TRUE(editor->toast()->isShowing());
        EXPECT_TRUE(editor->toast()->text().contains("speed could not be changed"));
        EXPECT_TRUE(editor->toast()->text().contains(words))
            << editor->toast()->text().toStdString();
        const EditorState after = state();
        EXPECT_EQ(after.currentURL, before.currentURL);
        EXPECT_EQ(after.speedURL, before.speedURL);
        EXPECT_EQ(after.previewUrl, before.previewUrl);
        EXPECT_EQ(after.selectedSpeed, before.selectedSpeed);
        EXPECT_FALSE(editor->saveBtn->isVisible());  // the panel stays open
    }
};

TEST_F(SpeedFailureTest, AnUnreadableClipLeavesEverythingAsItWas) {
    openPanel();
    std::ofstream(clip, std::ios::trunc) << "no longer a movie";
    const EditorState before = state();
    harness.speedButton(kHalf)->click();
    expectFailureLeft(before, "");
    EXPECT_FALSE(fs::exists(workingfiles::speedVideo()));
}

TEST_F(SpeedFailureTest, AFolderThatCannotBeMadeLeavesEverythingAsItWas) {
    fs::create_directories(documentsDirectory());
    std::ofstream(documentsDirectory() + "/SpeedVideo") << "a file in the folder's place";
    openPanel();
    const EditorState before = state();
    harness.speedButton(kQuarter)->click();
    expectFailureLeft(before, "SpeedVideo");
    EXPECT_TRUE(fs::is_regular_file(documentsDirectory() + "/SpeedVideo"));
}

TEST_F(SpeedFailureTest, NoRoomOnDiskKeepsTheEarlierRenderIntact) {
    openPanel();
    ASSERT_TRUE(harness.renderSpeed(kHalf));
    const EditorState before = state();
    const auto sizeBefore = fs::file_size(workingfiles::speedVideo());

    // Files may grow to 16 KiB: the render runs out of room part-way.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    harness.speedButton(kQuarter)->click();
    const bool ended =
        QTest::qWaitFor([&] { return !harness.window.progressOverlay().isShown(); }, 120000);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(ended);

    expectFailureLeft(before, "");
    EXPECT_EQ(fs::file_size(workingfiles::speedVideo()), sizeBefore);
    EXPECT_NEAR(pictureSeconds(editor->speedURL), 4.0, 0.05);
    for (const auto& entry :
         fs::directory_iterator(fs::path(workingfiles::speedVideo()).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "SpeedVideo.m4v");
    }
    // And the earlier render can still be applied.
    apply();
    EXPECT_EQ(editor->currentURL, working);
}

}  // namespace
}  // namespace velora::editor::testing
