// One session of stacked edits on a clip with its frame index in the pixels and a sine under it:
// speed 0.5, the Noir filter, trim, music, reverse, speed 2.0 and save, with panels opened and
// closed in between (discarded, applied without a new choice, left for another tool). After every
// step the preview shows the clip that save hands over (or, while a panel is open, its result
// marked as not applied); the saved movie holds every edit and nothing else.

#include "../trim/TrimTesting.h"
#include "EditorHarness.h"
#include "editor/FilterStripButton.h"
#include "media/ImageGenerator.h"
#include "operations/TrimRange.h"
#include "operations/WorkingFiles.h"
#include "support/ClipReader.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace velora::editor::testing {
namespace {

constexpr int kHalf = 1;    // "0.50"
constexpr int kDouble = 7;  // "2.0"
constexpr int kNoir = 5;
constexpr double kSongHz = 1000;
constexpr int kWaitMs = 120000;

// The largest difference between the colour channels of the movie's picture at `seconds`.
int chromaAt(const QUrl& movie, double seconds) {
    media::ImageGenerator generator(media::Asset::open(movie.toLocalFile().toStdString()));
    std::optional<media::StillImage> still =
        generator.copyImageAtTime(media::Time::fromSeconds(seconds, 600));
    if (!still) {
        return -1;
    }
    int largest = 0;
    for (int y = 0; y < still->height; ++y) {
        const uint8_t* row = still->pixels.data() + static_cast<size_t>(y) * still->stride();
        for (int x = 0; x < still->width; ++x) {
            const uint8_t* p = row + x * 4;
            largest = std::max(
                {largest, std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])});
        }
    }
    return largest;
}

class StackedEditsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4", 2.0);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }
    // The overlay gone and the background render of the list ended.
    bool waitForTheOverlay() { return harness.waitForRender(kWaitMs); }
    QWidget* named(QWidget* parent, const char* name) const {
        return parent->findChild<QWidget*>(QString::fromLatin1(name));
    }
    void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    void chooseFilter(int index) {
        for (auto* button :
             editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
            if (button->tag() == index) {
                tap(button);
            }
        }
    }
    bool unappliedMarkShown() const {
        auto* mark = editor->findChild<QLabel*>(QStringLiteral("unappliedMark"));
        return mark != nullptr && mark->isVisible();
    }
    // With no panel's result on show: the preview plays the applied list (live, or its render)
    // and save hands over its render.
    void expectPreviewAndSaveAgree(const char* step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(harness.window.progressOverlay().isShown());
        EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
        EXPECT_FALSE(unappliedMarkShown());
        ASSERT_TRUE(harness.previewPlayer());
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        EXPECT_TRUE(editor->isCurrentClipOfList());
        EXPECT_FALSE(harness.previewPlayer()->pictureHandler());
        ASSERT_TRUE(editor->saveBtn->isVisible());
        harness.result = nullptr;
        tap(editor->saveBtn);
        ASSERT_NE(harness.result, nullptr);
        EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
        harness.result->dismissViewController(false);
        EXPECT_EQ(harness.window.topViewController(), editor);
    }
    // A panel's result on show: marked, and save is not offered.
    void expectUnappliedResultShown(const QUrl& current, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(editor->currentURL, current);
        EXPECT_NE(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
        EXPECT_TRUE(unappliedMarkShown());
        EXPECT_FALSE(editor->saveBtn->isVisible());
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

TEST_F(StackedEditsTest, EveryEditStacksAndThePreviewAlwaysShowsWhatSaveHandsOver) {
    const QUrl original = fileUrl(clip);
    expectPreviewAndSaveAgree("loaded");

    // Speed 0.5, applied: four seconds.
    tap(editor->speedBtn);
    ASSERT_TRUE(harness.tapSpeed(kHalf));
    expectUnappliedResultShown(original, "speed 0.5 tapped");
    ASSERT_TRUE(harness.applySpeedPanel());
    const QUrl slow = editor->currentURL;
    EXPECT_EQ(slow, fileUrl(workingfiles::speedVideo()));
    EXPECT_NEAR(pictureSeconds(slow), 4.0, 0.05);
    expectPreviewAndSaveAgree("speed 0.5 applied");

    // Noir chosen, then the trim tool while the filter panel is open, then trim cancelled:
    // nothing applied, the filter preview gone.
    tap(editor->filterBtn);
    chooseFilter(kNoir);
    expectUnappliedResultShown(slow, "Noir previewed");
    tap(editor->trimBtn);
    ASSERT_TRUE(editor->trimView->isVisible());
    EXPECT_EQ(harness.previewPlayer()->url(), slow);
    EXPECT_FALSE(harness.previewPlayer()->list);
    EXPECT_FALSE(editor->session().pending());
    tap(named(editor->trimView, "trimCancel"));
    EXPECT_EQ(editor->currentURL, slow);
    expectPreviewAndSaveAgree("Noir left for trim, trim cancelled");

    // Noir applied.
    tap(editor->filterBtn);
    chooseFilter(kNoir);
    tap(named(editor->filterView, "filterDone"));
    ASSERT_TRUE(waitForTheOverlay());
    const QUrl noir = editor->currentURL;
    EXPECT_NE(noir, slow);
    EXPECT_LE(chromaAt(noir, 1.0), 4);
    expectPreviewAndSaveAgree("Noir applied");

    // Speed applied without a new choice: the speed applied before Noir is not applied again.
    tap(editor->speedBtn);
    tap(named(editor->speedView, "speedApply"));
    EXPECT_EQ(editor->currentURL, noir);
    expectPreviewAndSaveAgree("speed applied without a choice");

    // Filter done without a choice: Noir is not applied a second time.
    tap(editor->filterBtn);
    tap(named(editor->filterView, "filterDone"));
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->currentURL, noir);
    expectPreviewAndSaveAgree("filter done without a choice");

    // Trim from where the lower thumb stands: the clip starts on the frame shown there.
    tap(editor->trimBtn);
    trimtesting::dragThumb(*editor->rangSlider, trimtesting::Thumb::lower, {3, 20});
    const double cutSeconds =
        trimBoundary(*secondsFromText(editor->startTimestr.toStdString())).seconds();
    ASSERT_GT(cutSeconds, 0.2);
    const std::vector<fixtures::DecodedFrame> noirFrames =
        fixtures::readVideoFrames(noir.toLocalFile().toStdString());
    auto shown = std::find_if(noirFrames.rbegin(), noirFrames.rend(),
                              [&](const auto& frame) { return frame.seconds <= cutSeconds; });
    ASSERT_NE(shown, noirFrames.rend());
    const int firstKept = shown->index;
    const double keptSeconds = 4.0 - shown->seconds;
    tap(named(editor->trimView, "trimDone"));
    ASSERT_TRUE(waitForTheOverlay());
    const QUrl trimmed = editor->currentURL;
    EXPECT_EQ(trimmed, fileUrl(workingfiles::trimOutput()));
    EXPECT_EQ(fixtures::readVideoFrames(workingfiles::trimOutput()).front().index, firstKept);
    EXPECT_NEAR(pictureSeconds(trimmed), keptSeconds, 0.05);
    expectPreviewAndSaveAgree("trimmed");

    // Music from the library picker: a song of its own frequency in place of the sine.
    const std::string songPath = harness.makeSong(kSongHz);
    harness.useOwnHome();
    tap(editor->musicBtn);
    tap(ui::viewWithTag(editor->musicToolView, 100));
    ASSERT_TRUE(editor->mediaPicker);
    EXPECT_FALSE(harness.previewPlayer()->isPlaying());
    editor->mediaPicker->selectFile(QString::fromStdString(songPath));
    static_cast<QDialog*>(editor->mediaPicker.data())->accept();
    ASSERT_TRUE(waitForTheOverlay());
    const QUrl withMusic = editor->currentURL;
    EXPECT_EQ(withMusic, fileUrl(workingfiles::newVideo()));
    EXPECT_NEAR(middleFrequency(withMusic), kSongHz, 10);
    expectPreviewAndSaveAgree("music");

    // Speed 2.0 tapped, then reverse while the speed panel is open: the speed is dropped and
    // the clip with music is reversed.
    tap(editor->speedBtn);
    ASSERT_TRUE(harness.tapSpeed(kDouble));
    expectUnappliedResultShown(withMusic, "speed 2.0 tapped");
    tap(editor->reverseBtn);
    EXPECT_EQ(editor->openPanel(), Panel::none);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->reverseBtn->isSelected(); }, kWaitMs));
    ASSERT_TRUE(waitForTheOverlay());
    const QUrl reversed = editor->currentURL;
    EXPECT_NEAR(pictureSeconds(reversed), keptSeconds, 0.05);
    expectPreviewAndSaveAgree("reversed");

    // Speed 2.0, applied.
    tap(editor->speedBtn);
    ASSERT_TRUE(harness.tapSpeed(kDouble));
    expectUnappliedResultShown(reversed, "speed 2.0 tapped again");
    ASSERT_TRUE(harness.applySpeedPanel());
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::speedVideo()));
    expectPreviewAndSaveAgree("speed 2.0 applied");

    // What was saved: every edit, in order.
    const QUrl saved = harness.result->sharevideoURL;
    EXPECT_NEAR(pictureSeconds(saved), keptSeconds / 2, 0.05);
    const std::vector<fixtures::DecodedFrame> frames =
        fixtures::readVideoFrames(saved.toLocalFile().toStdString());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, 59);        // backwards, from the clip's last frame...
    EXPECT_EQ(frames.back().index, firstKept);  // ...to the first one the trim kept
    for (size_t k = 1; k < frames.size(); ++k) {
        EXPECT_LE(frames[k].index, frames[k - 1].index) << "frame " << k;
    }
    EXPECT_LE(chromaAt(saved, pictureSeconds(saved) / 2), 4);  // grey
    EXPECT_NEAR(middleFrequency(saved), kSongHz, 10);          // the song, pitch kept
    EXPECT_NEAR(trackSeconds(saved, media::MediaType::audio), keptSeconds / 2, 0.08);
}

}  // namespace
}  // namespace velora::editor::testing
