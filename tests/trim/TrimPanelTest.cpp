// The trim panel in the editor on real clips and real widgets: what opening it shows (the frame
// strip, the slider, the trim preview), the slider's first movement and the range texts, the
// seeks, the tap, cancel, done, two trims in a row, and the clips and failures it refuses.

#include "../editor/EditorHarness.h"
#include "TrimTesting.h"
#include "controls/RangeSlider.h"
#include "editor/FrameStripView.h"
#include "editor/PlayerPreview.h"
#include "editor/Toast.h"
#include "operations/TrimRange.h"
#include "operations/WorkingFiles.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "support/ClipReader.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/ToolButton.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::ClipSpec;
using trimtesting::Thumb;

// Export and landing waits: generous, they only bound a hang.
constexpr int kWaitMs = 120000;

ClipSpec clipSpec(double seconds, double frameRate = 30, int rotationDegrees = 0) {
    ClipSpec spec;
    spec.durationSeconds = seconds;
    spec.frameRate = frameRate;
    spec.rotationDegrees = rotationDegrees;
    return spec;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

class TrimPanelTest : public ::testing::Test {
  protected:
    explicit TrimPanelTest(
        std::unique_ptr<PreviewFactory> preview = std::make_unique<RecordingPreviewFactory>())
        : harness(std::move(preview)) {}

    void openEditor(const ClipSpec& spec) {
        clip = trimtesting::writeClip(harness.scratch.file("clip.mp4"), spec);
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }
    void openTrim() { QTest::mouseClick(editor->trimBtn, Qt::LeftButton); }
    ui::ToolButton* trimButton(const char* name) const {
        return editor->trimView->findChild<ui::ToolButton*>(QString::fromLatin1(name));
    }
    // Taps done and waits until the export has ended (the overlay is gone).
    bool finishTrim() {
        QTest::mouseClick(trimButton("trimDone"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return !harness.window.progressOverlay().isShown(); },
                               kWaitMs);
    }
    std::shared_ptr<RecordingPlayer> trimPlayer() const {
        return std::dynamic_pointer_cast<RecordingPlayer>(editor->playerTrim);
    }
    void tapTrimPreview() {
        QTest::mouseClick(editor->videoPlayerView, Qt::LeftButton, {},
                          editor->videoPlayerView->rect().center());
    }
    // The clip's length, the end of the trim range.
    double clipSeconds() const { return editor->asset->duration().seconds(); }
    // Where a trim range's text of `seconds` cuts: the time the trim preview shows for a thumb.
    static media::Time cutAt(double seconds) {
        return trimBoundary(*secondsFromText(doubleText(seconds))).convertScale(1000000);
    }
    // What a drag step of `px` adds to a thumb on the slider's range now.
    double valueStep(int px) const {
        const RangeSlider& slider = *editor->rangSlider;
        return px * (slider.maximumValue() - slider.minimumValue()) /
               (slider.width() - slider.thumbWidth());
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

struct StripCase {
    const char* name;
    ClipSpec spec;
    int wholeSeconds;
    int thumbnailIndices[6];
    int turnBackDegrees;  // to read the index of an upright thumbnail of a rotated clip
};
std::ostream& operator<<(std::ostream& out, const StripCase& row) {
    return out << row.name;
}

class FrameStripTest : public TrimPanelTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(FrameStripTest, SixThumbnailsShowTheExactFramesUpright) {
    const StripCase& row = GetParam();
    openEditor(row.spec);
    openTrim();
    EXPECT_EQ(editor->thumbtimeSeconds, row.wholeSeconds);
    FrameStripView* strip = editor->imageFrameView;
    std::vector<QWidget*> thumbnails = strip->thumbnails();
    ASSERT_EQ(thumbnails.size(), 6u);
    const double columnWidth = strip->width() / 6.0;
    for (int k = 0; k < 6; ++k) {
        auto* thumbnail = qobject_cast<ui::ToolButton*>(thumbnails[k]);
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->parentWidget(), strip);
        EXPECT_EQ(thumbnail->geometry(),
                  QRect(static_cast<int>(std::lround(k * columnWidth)), 0,
                        static_cast<int>(std::lround((k + 1) * columnWidth)) -
                            static_cast<int>(std::lround(k * columnWidth)),
                        strip->height()));
        EXPECT_TRUE(thumbnail->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QImage picture = thumbnail->image(ui::ToolButton::State::Normal).toImage();
        EXPECT_EQ(trimtesting::frameIndexOf(picture, row.turnBackDegrees), row.thumbnailIndices[k])
            << "thumbnail " << k;
        // Upright: a clip turned a quarter shows tall pictures.
        EXPECT_EQ(picture.height() > picture.width(), row.turnBackDegrees % 180 != 0) << k;
    }
    EXPECT_EQ(strip->cornerRadius(), 5);
    EXPECT_EQ(strip->borderWidth(), 1);
    EXPECT_EQ(strip->borderColor(), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameStripTest,
    ::testing::Values(
        // Six whole seconds make six different times: 1, 2, … 6 s, at 10 frames a second.
        StripCase{"SixSeconds", clipSpec(6.5, 10), 6, {10, 20, 30, 40, 50, 60}, 0},
        // Under six seconds the step is zero: every thumbnail shows second 1.
        StripCase{"UnderSixSeconds", clipSpec(2.7), 2, {30, 30, 30, 30, 30, 30}, 0},
        StripCase{"Rotated", clipSpec(2.7, 30, 90), 2, {30, 30, 30, 30, 30, 30}, 90}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TrimPanelTest, OpeningShowsThePanelOverThePausedPreview) {
    openEditor(clipSpec(2.7));
    const std::shared_ptr<PreviewPlayer> previewPlayer = editor->player;
    openTrim();

    EXPECT_TRUE(editor->trimBtn->isSelected());
    EXPECT_FALSE(editor->speedBtn->isSelected());
    EXPECT_TRUE(editor->trimView->isVisible());
    EXPECT_EQ(editor->containerView->children().last(), editor->trimView);
    EXPECT_EQ(editor->asset->path(), clip);

    // 2.7 s: S = 2, and the range starts as the whole clip, 0.0 to 2.7.
    EXPECT_EQ(editor->thumbtimeSeconds, 2);
    ASSERT_TRUE(editor->thumbTime);
    EXPECT_EQ(*editor->thumbTime, editor->asset->duration());
    EXPECT_EQ(editor->startTimeLbl->text(), "0.0");
    EXPECT_EQ(editor->stopTimeLbl->text(), text(labelText(clipSeconds())));
    EXPECT_EQ(editor->startTimestr, "0.0");
    EXPECT_EQ(editor->endTimestr, text(doubleText(clipSeconds())));
    EXPECT_NEAR(clipSeconds(), 2.7, 0.03);
    EXPECT_TRUE(editor->isSliderEnd);

    // The slider lies over the strip with its defaults.
    EXPECT_TRUE(editor->frameContainerView->isVisible());
    RangeSlider* slider = editor->rangSlider;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->parentWidget(), editor->frameContainerView);
    EXPECT_EQ(ui::tagOf(slider), 1000);
    EXPECT_EQ(slider->geometry(), editor->frameContainerView->rect());
    EXPECT_EQ(editor->frameContainerView->geometry(), editor->imageFrameView->geometry());
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), 100);
    EXPECT_EQ(slider->lowerValue(), 0);
    EXPECT_EQ(slider->upperValue(), 100);

    // The preview is paused and keeps its player.
    EXPECT_FALSE(previewPlayer->isPlaying());
    EXPECT_EQ(editor->vcPlayer->player(), previewPlayer);
    EXPECT_EQ(editor->player, previewPlayer);

    // The trim preview plays the clip inside videoPlayerView, on a clear background, bare.
    ASSERT_TRUE(trimPlayer());
    EXPECT_EQ(trimPlayer()->url(), editor->currentURL);
    EXPECT_TRUE(trimPlayer()->isPlaying());
    EXPECT_FALSE(editor->isPlaying);  // the next tap pauses
    ASSERT_NE(editor->playerLayerItem, nullptr);
    EXPECT_EQ(editor->playerLayerItem->parentWidget(), editor->videoPlayerView);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->playerLayerItem->geometry(), editor->videoPlayerView->rect());
}

TEST_F(TrimPanelTest, TapsToggleTheTrimPreviewOnceEach) {
    openEditor(clipSpec(2.7));
    openTrim();
    tapTrimPreview();
    EXPECT_FALSE(trimPlayer()->isPlaying());
    EXPECT_TRUE(editor->isPlaying);
    tapTrimPreview();
    EXPECT_TRUE(trimPlayer()->isPlaying());
    EXPECT_FALSE(editor->isPlaying);

    // Opened again, the panel still has one recogniser: a tap toggles once, not once per
    // opening. (The opening's own toggle left isPlaying true while the preview plays.)
    QTest::mouseClick(trimButton("trimCancel"), Qt::LeftButton);
    openTrim();
    EXPECT_TRUE(editor->isPlaying);
    tapTrimPreview();
    EXPECT_FALSE(editor->isPlaying);
    tapTrimPreview();
    EXPECT_TRUE(editor->isPlaying);
    EXPECT_FALSE(trimPlayer()->isPlaying());
}

TEST_F(TrimPanelTest, ReopeningReplacesTheSliderStripAndPreview) {
    openEditor(clipSpec(2.7));
    openTrim();
    trimtesting::dragThumb(*editor->rangSlider, Thumb::lower, {3});
    QPointer<RangeSlider> firstSlider = editor->rangSlider;
    QPointer<QWidget> firstPreview = editor->playerLayerItem;
    std::vector<QPointer<QWidget>> firstThumbnails;
    for (QWidget* thumbnail : editor->imageFrameView->thumbnails()) {
        firstThumbnails.emplace_back(thumbnail);
    }
    QTest::mouseClick(trimButton("trimCancel"), Qt::LeftButton);
    openTrim();

    EXPECT_TRUE(firstSlider.isNull());
    int slidersTagged1000 = 0;
    for (QWidget* child :
         editor->frameContainerView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        slidersTagged1000 += ui::tagOf(child) == 1000 ? 1 : 0;
    }
    EXPECT_EQ(slidersTagged1000, 1);
    EXPECT_EQ(editor->rangSlider->maximumValue(), 100);
    EXPECT_TRUE(editor->isSliderEnd);
    EXPECT_EQ(editor->startTimeLbl->text(), "0.0");
    EXPECT_EQ(editor->stopTimeLbl->text(), text(labelText(clipSeconds())));
    EXPECT_EQ(editor->startTimestr, "0.0");
    EXPECT_EQ(editor->endTimestr, text(doubleText(clipSeconds())));

    EXPECT_EQ(editor->imageFrameView->thumbnails().size(), 6u);
    for (const QPointer<QWidget>& old : firstThumbnails) {
        EXPECT_TRUE(old.isNull());
    }
    EXPECT_TRUE(firstPreview.isNull());
    EXPECT_EQ(editor->videoPlayerView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly),
              QList<QWidget*>{editor->playerLayerItem.data()});
}

struct FirstStepCase {
    const char* name;
    Thumb thumb;
    int firstStepPx;
};
std::ostream& operator<<(std::ostream& out, const FirstStepCase& row) {
    return out << row.name;
}

class FirstMovementTest : public TrimPanelTest,
                          public ::testing::WithParamInterface<FirstStepCase> {};

TEST_P(FirstMovementTest, TheFirstEventSetsTheRangeToTheClipsSeconds) {
    const FirstStepCase& row = GetParam();
    openEditor(clipSpec(2.7));
    openTrim();
    RangeSlider& slider = *editor->rangSlider;
    // The first step is measured on the slider's first range, 0…100.
    const double firstStep = valueStep(row.firstStepPx);
    trimtesting::dragThumb(slider, row.thumb, {row.firstStepPx});

    // The range is the clip's, to its very end.
    const double end = clipSeconds();
    EXPECT_FALSE(editor->isSliderEnd);
    EXPECT_EQ(slider.minimumValue(), 0);
    EXPECT_EQ(slider.maximumValue(), end);
    EXPECT_EQ(slider.upperValue(), end);  // reset to the end, whichever thumb moved
    if (row.thumb == Thumb::upper) {
        EXPECT_EQ(slider.lowerValue(), 0);
    } else if (firstStep < end - slider.minimumThumbGap()) {
        EXPECT_DOUBLE_EQ(slider.lowerValue(), firstStep);  // kept, as seconds
    } else {
        // A first step past what a drag could reach stops where a drag would.
        EXPECT_DOUBLE_EQ(slider.lowerValue(), end - slider.minimumThumbGap());
    }
    EXPECT_EQ(editor->startTimestr, text(doubleText(slider.lowerValue())));
    EXPECT_EQ(editor->endTimestr, text(doubleText(end)));
    EXPECT_EQ(editor->startTimeLbl->text(), text(labelText(slider.lowerValue())));
    EXPECT_EQ(editor->stopTimeLbl->text(), text(labelText(end)));
    // The preview went to the moved thumb's time, as done will cut there.
    ASSERT_FALSE(trimPlayer()->seeks.empty());
    const double seekSeconds = row.thumb == Thumb::lower ? slider.lowerValue() : end;
    EXPECT_EQ(trimPlayer()->seeks.back(), cutAt(seekSeconds));
    EXPECT_GE(trimPlayer()->seeks.back().timeScale, 1000000);
    // At the end the preview pauses there.
    EXPECT_EQ(trimPlayer()->isPlaying(), row.thumb == Thumb::lower);

    // Further steps count seconds; the texts follow every one.
    trimtesting::dragThumb(slider, Thumb::lower, {7, 3});
    trimtesting::dragThumb(slider, Thumb::upper, {-9, -4});
    EXPECT_EQ(editor->startTimestr, text(doubleText(slider.lowerValue())));
    EXPECT_EQ(editor->endTimestr, text(doubleText(slider.upperValue())));
    EXPECT_EQ(editor->startTimeLbl->text(), text(labelText(slider.lowerValue())));
    EXPECT_EQ(editor->stopTimeLbl->text(), text(labelText(slider.upperValue())));
    EXPECT_EQ(trimPlayer()->seeks.back(), cutAt(slider.upperValue()));
    EXPECT_LT(slider.lowerValue(), slider.upperValue());
}

INSTANTIATE_TEST_SUITE_P(Table, FirstMovementTest,
                         ::testing::Values(FirstStepCase{"UpperThumb", Thumb::upper, -6},
                                           FirstStepCase{"LowerThumb", Thumb::lower, 3},
                                           FirstStepCase{"LowerThumbFarStep", Thumb::lower, 20}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TrimPanelTest, DraggingTheUpperThumbBackToTheEndPausesThere) {
    openEditor(clipSpec(2.7));
    openTrim();
    trimtesting::dragThumb(*editor->rangSlider, Thumb::upper, {-30});
    trimPlayer()->play();
    trimtesting::dragThumb(*editor->rangSlider, Thumb::upper, {-30, 80});
    EXPECT_EQ(editor->rangSlider->upperValue(), clipSeconds());
    EXPECT_EQ(trimPlayer()->seeks.back(), cutAt(clipSeconds()));
    EXPECT_FALSE(trimPlayer()->isPlaying());
}

TEST_F(TrimPanelTest, CancelKeepsTheClipAndAnotherToolClosesThePanel) {
    openEditor(clipSpec(2.7));
    const QUrl before = editor->currentURL;
    const std::shared_ptr<PreviewPlayer> previewPlayer = editor->player;
    openTrim();
    trimtesting::dragThumb(*editor->rangSlider, Thumb::lower, {10});
    QTest::mouseClick(trimButton("trimCancel"), Qt::LeftButton);

    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_EQ(editor->currentURL, before);
    EXPECT_FALSE(trimPlayer()->isPlaying());
    // The preview goes on with the current clip.
    EXPECT_EQ(editor->player, previewPlayer);
    EXPECT_EQ(editor->vcPlayer->player(), previewPlayer);
    EXPECT_TRUE(previewPlayer->isPlaying());
    EXPECT_FALSE(fs::exists(workingfiles::trimOutput()));

    openTrim();
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_FALSE(trimPlayer()->isPlaying());
    EXPECT_EQ(editor->currentURL, before);
}

TEST_F(TrimPanelTest, DoneWithoutMovingKeepsTheWholeClip) {
    openEditor(clipSpec(2.7));
    openTrim();
    QTest::mouseClick(trimButton("trimDone"), Qt::LeftButton);
    EXPECT_TRUE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(harness.window.progressOverlay().status(), "Trimming...");
    EXPECT_FALSE(trimPlayer()->isPlaying());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !harness.window.progressOverlay().isShown(); }, kWaitMs));

    const QUrl trimmed = fileUrl(workingfiles::trimOutput());
    EXPECT_EQ(editor->currentURL, trimmed);
    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_EQ(editor->asset->path(), workingfiles::trimOutput());
    // The preview shows the new clip, paused, where it was.
    EXPECT_EQ(editor->player, editor->vcPlayer->player());
    EXPECT_EQ(editor->player->url(), trimmed);
    EXPECT_FALSE(editor->player->isPlaying());
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    EXPECT_EQ(editor->vcPlayer->view()->geometry(), editor->playerView->rect());

    // 2.7 s, fractional second included.
    std::vector<fixtures::DecodedFrame> frames =
        fixtures::readVideoFrames(workingfiles::trimOutput());
    ASSERT_EQ(frames.size(), 81u);
    EXPECT_EQ(frames.front().index, 0);
    EXPECT_EQ(frames.back().index, 80);
    EXPECT_NEAR(pictureSeconds(trimmed), 2.7, 0.001);
    EXPECT_NEAR(trackSeconds(trimmed, media::MediaType::audio), 2.7, 0.03);
}

TEST_F(TrimPanelTest, TwoTrimsInARowEachKeepTheirChosenFrames) {
    openEditor(clipSpec(3.0));
    int firstKept = 0;
    for (int trim = 0; trim < 2; ++trim) {
        openTrim();
        ASSERT_TRUE(editor->trimView->isVisible()) << "trim " << trim;
        EXPECT_EQ(editor->asset->path(), editor->currentURL.toLocalFile().toStdString());
        // About 0.3 s off the start and 0.2 s off the end: the first result still holds two
        // whole seconds for the second trim.
        trimtesting::dragThumb(*editor->rangSlider, Thumb::lower, {1, 2});
        trimtesting::dragThumb(*editor->rangSlider, Thumb::upper, {-25});
        const float start = *secondsFromText(editor->startTimestr.toStdString());
        const float end = *secondsFromText(editor->endTimestr.toStdString());
        ASSERT_TRUE(finishTrim());
        ASSERT_EQ(editor->currentURL, fileUrl(workingfiles::trimOutput())) << "trim " << trim;

        // Frame k of the input is source frame firstKept + k (30 a second from zero).
        const trimtesting::KeptFrames kept = trimtesting::keptFrames(start, end, 30);
        std::vector<fixtures::DecodedFrame> frames =
            fixtures::readVideoFrames(workingfiles::trimOutput());
        ASSERT_EQ(frames.size(), static_cast<size_t>(kept.last - kept.first + 1)) << trim;
        for (size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k].index, firstKept + kept.first + static_cast<int>(k)) << trim;
            EXPECT_NEAR(frames[k].seconds, static_cast<double>(k) / 30, 0.001) << trim;
        }
        const double keptSeconds =
            std::llround(static_cast<double>(end) * 1000) / 1000.0 - kept.firstTimeSeconds;
        EXPECT_NEAR(trackSeconds(editor->currentURL, media::MediaType::audio), keptSeconds, 0.03);
        firstKept += kept.first;
    }
}

TEST_F(TrimPanelTest, AClipUnderASecondIsRefused) {
    openEditor(clipSpec(0.8));
    const std::shared_ptr<PreviewPlayer> previewPlayer = editor->player;
    openTrim();
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_EQ(editor->toast()->text(), "This clip is shorter than a second, too short to trim.");
    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_FALSE(editor->trimBtn->isSelected());
    EXPECT_FALSE(editor->playerTrim);
    EXPECT_EQ(editor->player, previewPlayer);
    EXPECT_TRUE(previewPlayer->isPlaying());
}

TEST_F(TrimPanelTest, AFailedExportKeepsThePanelAndTheClip) {
    openEditor(clipSpec(2.7));
    const QUrl before = editor->currentURL;
    // A folder where the result should go: the export cannot write it.
    const std::string blocked = workingfiles::trimOutput() + "/inside";
    fs::create_directories(blocked);
    openTrim();
    trimtesting::dragThumb(*editor->rangSlider, Thumb::lower, {3});
    ASSERT_TRUE(finishTrim());

    EXPECT_TRUE(editor->trimView->isVisible());
    EXPECT_EQ(editor->currentURL, before);
    EXPECT_EQ(editor->asset->path(), clip);
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_TRUE(editor->toast()->text().startsWith("The clip could not be trimmed: "))
        << editor->toast()->text().toStdString();
    EXPECT_TRUE(fs::is_directory(blocked));

    // With the way clear, done works from the same panel.
    fs::remove_all(workingfiles::trimOutput());
    ASSERT_TRUE(finishTrim());
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::trimOutput()));
    EXPECT_FALSE(editor->trimView->isVisible());
}

class TrimPreviewTest : public TrimPanelTest {
  protected:
    TrimPreviewTest() : TrimPanelTest(std::make_unique<PlayerPreviewFactory>()) {}

    // The frame index the trim preview shows once it has landed on `expected`; -1 if it never does.
    int landedIndex(int expected) {
        auto* view = qobject_cast<PlayerView*>(editor->playerLayerItem);
        if (view == nullptr || !view->player()) {
            return -1;
        }
        const std::shared_ptr<Player>& player = view->player();
        // Landed or not, the picture on screen then says which frame it is.
        static_cast<void>(QTest::qWaitFor(
            [&] { return trimtesting::frameIndexOf(player->currentPicture()) == expected; },
            kWaitMs / 10));
        return trimtesting::frameIndexOf(player->currentPicture());
    }
};

TEST_F(TrimPreviewTest, SeeksLandOnTheExactFrame) {
    openEditor(clipSpec(2.7));
    openTrim();
    auto* view = qobject_cast<PlayerView*>(editor->playerLayerItem);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::transparent));
    EXPECT_FALSE(view->showsPlaybackControls());
    tapTrimPreview();  // pause, so that only the seeks move the picture
    ASSERT_FALSE(view->player()->isPlaying());

    RangeSlider& slider = *editor->rangSlider;
    trimtesting::dragThumb(slider, Thumb::lower, {3});
    // The frame shown at a time is the last one that starts at or before it (30 a second).
    const int lowerFrame = static_cast<int>(std::floor(cutAt(slider.lowerValue()).seconds() * 30));
    EXPECT_EQ(landedIndex(lowerFrame), lowerFrame) << slider.lowerValue();
    trimtesting::dragThumb(slider, Thumb::upper, {-40});
    const int upperFrame = static_cast<int>(std::floor(cutAt(slider.upperValue()).seconds() * 30));
    EXPECT_EQ(landedIndex(upperFrame), upperFrame) << slider.upperValue();

    // Done: the trimmed clip starts on the very frame the preview showed at the lower thumb.
    ASSERT_TRUE(finishTrim());
    std::vector<fixtures::DecodedFrame> frames =
        fixtures::readVideoFrames(workingfiles::trimOutput());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, lowerFrame);
}

}  // namespace
}  // namespace velora::editor::testing
