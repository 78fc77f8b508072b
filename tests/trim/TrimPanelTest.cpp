// The trim panel in the editor on real clips and real widgets: what opening it shows (the frame
// strip, the slider, the trim preview), the slider's first movement and the range texts, the
// seeks, the tap, cancel, done, two trims in a row, and the clips and failures it refuses.

#include "../editor/EditorHarness.h"
#include "TrimTesting.h"
#include "controls/RangeSlider.h"
#include "editing/EditingSession.h"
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
    // Taps done and waits until the trim's render behind the screen has ended.
    bool finishTrim() {
        QTest::mouseClick(trimButton("trimDone"), Qt::LeftButton);
        return harness.waitForRender(kWaitMs);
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
    int turnBackDegrees;  // to read the index of an upright thumbnail of a rotated clip
};
std::ostream& operator<<(std::ostream& out, const StripCase& row) {
    return out << row.name;
}

class FrameStripTest : public TrimPanelTest, public ::testing::WithParamInterface<StripCase> {
  protected:
    // Waits until every column of the strip shows its still.
    bool stillsArrived() const {
        return QTest::qWaitFor(
            [this] {
                for (QWidget* thumbnail : editor->imageFrameView->thumbnails()) {
                    auto* button = qobject_cast<ui::ToolButton*>(thumbnail);
                    if (button == nullptr ||
                        button->image(ui::ToolButton::State::Normal).isNull()) {
                        return false;
                    }
                }
                return !editor->imageFrameView->thumbnails().empty();
            },
            kWaitMs);
    }
};

TEST_P(FrameStripTest, StillsSpanTheWholeClipEvenlyAndArriveAfterOpening) {
    const StripCase& row = GetParam();
    openEditor(row.spec);
    // Called directly, so that no event is handled before the strip is looked at: the stills are
    // made off the GUI thread and handed over through its event loop, never inside the opening.
    editor->trimBtnAction(editor->trimBtn);
    EXPECT_EQ(editor->thumbtimeSeconds, row.wholeSeconds);
    FrameStripView* strip = editor->imageFrameView;
    std::vector<QWidget*> thumbnails = strip->thumbnails();
    // The phone's strip: six columns for 4:3 pictures, more for the turned clip's tall ones.
    const size_t columns = row.turnBackDegrees % 180 != 0 ? 11u : 6u;
    ASSERT_EQ(thumbnails.size(), columns);
    for (QWidget* thumbnail : thumbnails) {
        auto* button = qobject_cast<ui::ToolButton*>(thumbnail);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->image(ui::ToolButton::State::Normal).isNull());
    }
    ASSERT_TRUE(stillsArrived());

    // Of n columns, column k shows the middle of the clip's k-th n-th: the frame shown at
    // (2k + 1) / 2n of its length, so the last column shows the clip's last part and no two
    // columns repeat a picture.
    const double seconds = clipSeconds();
    const int n = static_cast<int>(columns);
    const double columnWidth = strip->width() / static_cast<double>(n);
    int previousIndex = -1;
    for (int k = 0; k < n; ++k) {
        auto* thumbnail = qobject_cast<ui::ToolButton*>(thumbnails[k]);
        EXPECT_EQ(thumbnail->parentWidget(), strip);
        EXPECT_EQ(thumbnail->geometry(),
                  QRect(static_cast<int>(std::lround(k * columnWidth)), 0,
                        static_cast<int>(std::lround((k + 1) * columnWidth)) -
                            static_cast<int>(std::lround(k * columnWidth)),
                        strip->height()));
        EXPECT_TRUE(thumbnail->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(thumbnail->focusPolicy(), Qt::NoFocus);
        const QImage picture = thumbnail->image(ui::ToolButton::State::Normal).toImage();
        const int expected = static_cast<int>(
            std::floor(seconds * (2 * k + 1) / (2 * n) * row.spec.frameRate + 1e-6));
        const int shown = trimtesting::frameIndexOf(picture, row.turnBackDegrees);
        EXPECT_EQ(shown, expected) << "thumbnail " << k;
        EXPECT_GT(shown, previousIndex) << "thumbnail " << k;
        previousIndex = shown;
        // Upright: a clip turned a quarter shows tall pictures.
        EXPECT_EQ(picture.height() > picture.width(), row.turnBackDegrees % 180 != 0) << k;
    }
    EXPECT_EQ(strip->columnRect(n - 1).right(), strip->width() - 1);
    // The last column shows the last part of the clip.
    EXPECT_GE(previousIndex, static_cast<int>(seconds * (n - 1) / n * row.spec.frameRate));
    EXPECT_EQ(strip->cornerRadius(), 5);
    EXPECT_EQ(strip->borderWidth(), 1);
    EXPECT_EQ(strip->borderColor(), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Table, FrameStripTest,
                         ::testing::Values(
                             // Ten seconds: the last column shows the tenth second, not the sixth.
                             StripCase{"TenSeconds", clipSpec(10, 10), 10, 0},
                             // Under six seconds every column still shows a picture of its own.
                             StripCase{"UnderSixSeconds", clipSpec(5.3, 10), 5, 0},
                             StripCase{"UnderThreeSeconds", clipSpec(2.7), 2, 0},
                             StripCase{"Rotated", clipSpec(2.7, 30, 90), 2, 90}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TrimPanelTest, AWideStripGetsAColumnForEachPictureItsHeightHolds) {
    openEditor(clipSpec(4.0));
    openTrim();
    FrameStripView* strip = editor->imageFrameView;
    // 160 x 120 pictures at the strip's height: one column every 4/3 of the height.
    const int height = strip->height();
    strip->resize(1200, height);
    const int wanted = static_cast<int>(std::lround(1200 / (height * 4.0 / 3.0)));
    ASSERT_GT(wanted, 6);
    EXPECT_EQ(FrameStripView::columnCountFor(QSize(1200, height), 4.0 / 3.0), wanted);
    EXPECT_EQ(FrameStripView::columnCountFor(QSize(300, height), 4.0 / 3.0), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->columnCount() == wanted; }, kWaitMs));
    ASSERT_EQ(strip->thumbnails().size(), static_cast<size_t>(wanted));
    EXPECT_EQ(strip->thumbnails().front()->geometry().left(), 0);
    EXPECT_EQ(strip->thumbnails().back()->geometry().right(), 1199);
    // Each still arrives; the last shows the clip's end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* last = qobject_cast<ui::ToolButton*>(strip->thumbnails().back());
            return !last->image(ui::ToolButton::State::Normal).isNull();
        },
        kWaitMs));
    auto* last = qobject_cast<ui::ToolButton*>(strip->thumbnails().back());
    const int lastIndex =
        trimtesting::frameIndexOf(last->image(ui::ToolButton::State::Normal).toImage());
    EXPECT_EQ(
        lastIndex,
        static_cast<int>(std::floor(clipSeconds() * (2 * wanted - 1) / (2 * wanted) * 30 + 1e-6)));
}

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

    // The slider lies over the strip and counts the clip's seconds from the start.
    EXPECT_TRUE(editor->frameContainerView->isVisible());
    RangeSlider* slider = editor->rangSlider;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->parentWidget(), editor->frameContainerView);
    EXPECT_EQ(ui::tagOf(slider), 1000);
    EXPECT_EQ(slider->geometry(), editor->frameContainerView->rect());
    EXPECT_EQ(editor->frameContainerView->geometry(), editor->imageFrameView->geometry());
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), clipSeconds());
    EXPECT_EQ(slider->lowerValue(), 0);
    EXPECT_EQ(slider->upperValue(), clipSeconds());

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

TEST_F(TrimPanelTest, OpeningPausesEveryOtherPlayer) {
    openEditor(clipSpec(2.7));
    // A speed tried in the preview, playing: the preview's player is the list's, not the clip's.
    editor->speedBtnAction(editor->speedBtn);
    ASSERT_TRUE(harness.tapSpeed(1));
    const std::shared_ptr<RecordingPlayer> shown = harness.previewPlayer();
    ASSERT_TRUE(shown);
    shown->play();
    ASSERT_TRUE(shown->isPlaying());
    openTrim();
    EXPECT_FALSE(shown->isPlaying());
    EXPECT_FALSE(editor->player->isPlaying());
    EXPECT_TRUE(trimPlayer()->isPlaying());  // the panel's own preview alone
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
    EXPECT_EQ(editor->rangSlider->maximumValue(), clipSeconds());
    EXPECT_EQ(editor->rangSlider->lowerValue(), 0);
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
    std::vector<int> stepsPx;
};
std::ostream& operator<<(std::ostream& out, const FirstStepCase& row) {
    return out << row.name;
}

class FirstMovementTest : public TrimPanelTest,
                          public ::testing::WithParamInterface<FirstStepCase> {};

TEST_P(FirstMovementTest, TheThumbStaysUnderThePointerFromTheFirstPixel) {
    const FirstStepCase& row = GetParam();
    openEditor(clipSpec(10.0));
    openTrim();
    RangeSlider& slider = *editor->rangSlider;
    const double end = clipSeconds();
    const auto thumbCentre = [&] {
        return slider.positionForValue(row.thumb == Thumb::lower ? slider.lowerValue()
                                                                 : slider.upperValue());
    };
    const double startCentre = thumbCentre();
    int movedPx = 0;
    for (const int step : row.stepsPx) {
        movedPx += step;
        trimtesting::dragThumb(slider, row.thumb, {step});
        // Every step, the first included, moves the thumb's centre by as much as the pointer.
        EXPECT_NEAR(thumbCentre(), startCentre + movedPx, 1e-6) << "after " << movedPx << " px";
    }
    EXPECT_FALSE(editor->isSliderEnd);
    EXPECT_EQ(slider.minimumValue(), 0);
    EXPECT_EQ(slider.maximumValue(), end);
    const double moved = valueStep(movedPx);
    if (row.thumb == Thumb::upper) {
        EXPECT_EQ(slider.lowerValue(), 0);
        EXPECT_NEAR(slider.upperValue(), end + moved, 1e-9);  // the first step is kept
    } else {
        EXPECT_NEAR(slider.lowerValue(), moved, 1e-9);
        EXPECT_EQ(slider.upperValue(), end);
    }
    EXPECT_EQ(editor->startTimestr, text(doubleText(slider.lowerValue())));
    EXPECT_EQ(editor->endTimestr, text(doubleText(slider.upperValue())));
    EXPECT_EQ(editor->startTimeLbl->text(), text(labelText(slider.lowerValue())));
    EXPECT_EQ(editor->stopTimeLbl->text(), text(labelText(slider.upperValue())));
    // The preview went to the moved thumb's time, as done will cut there.
    ASSERT_FALSE(trimPlayer()->seeks.empty());
    const double seekSeconds =
        row.thumb == Thumb::lower ? slider.lowerValue() : slider.upperValue();
    EXPECT_EQ(trimPlayer()->seeks.back(), cutAt(seekSeconds));
    EXPECT_GE(trimPlayer()->seeks.back().timeScale, 1000000);
}

INSTANTIATE_TEST_SUITE_P(Table, FirstMovementTest,
                         ::testing::Values(FirstStepCase{"UpperThumbOnePixel", Thumb::upper, {-1}},
                                           FirstStepCase{"UpperThumb", Thumb::upper, {-6, -20}},
                                           FirstStepCase{"LowerThumbOnePixel", Thumb::lower, {1}},
                                           // The drag of the report: 5 px, then 100 more.
                                           FirstStepCase{"LowerThumb", Thumb::lower, {5, 100}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TrimPanelTest, ThumbsStopAtTheEndsAndAtTheGap) {
    openEditor(clipSpec(2.7));
    openTrim();
    RangeSlider& slider = *editor->rangSlider;
    trimtesting::dragThumb(slider, Thumb::lower, {-30});
    EXPECT_EQ(slider.lowerValue(), 0);
    trimtesting::dragThumb(slider, Thumb::lower, {2000});
    EXPECT_DOUBLE_EQ(slider.lowerValue(), clipSeconds() - slider.minimumThumbGap());
    EXPECT_EQ(editor->startTimestr, text(doubleText(slider.lowerValue())));
    EXPECT_LT(slider.lowerValue(), slider.upperValue());
}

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
    // Applied at once: no overlay, the panel closed, the preview on the trimmed list, paused.
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_FALSE(trimPlayer()->isPlaying());
    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_FALSE(editor->player->isPlaying());
    ASSERT_TRUE(harness.waitForRender(kWaitMs));

    const QUrl trimmed = fileUrl(workingfiles::trimOutput());
    EXPECT_EQ(editor->currentURL, trimmed);
    EXPECT_FALSE(editor->trimView->isVisible());
    EXPECT_EQ(editor->asset->path(), workingfiles::trimOutput());
    // The preview shows the trimmed list, paused, where it was.
    EXPECT_EQ(editor->player, editor->vcPlayer->player());
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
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
        trimtesting::dragThumb(*editor->rangSlider, Thumb::lower, {10, 20});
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

TEST_F(TrimPanelTest, AFailedExportKeepsTheTrimAndSaveMakesItOnceItCan) {
    openEditor(clipSpec(2.7));
    const QUrl before = editor->currentURL;
    // A folder where the result should go: the export cannot write it.
    const std::string blocked = workingfiles::trimOutput() + "/inside";
    fs::create_directories(blocked);
    openTrim();
    trimtesting::dragThumb(*editor->rangSlider, Thumb::lower, {3});
    ASSERT_TRUE(finishTrim());

    // The trim stays applied; its clip could not be made, and the toast says why.
    EXPECT_FALSE(editor->trimView->isVisible());
    ASSERT_EQ(editor->session().list().edits.size(), 1u);
    EXPECT_EQ(editor->currentURL, before);
    EXPECT_EQ(editor->asset->path(), clip);
    EXPECT_TRUE(editor->toast()->isShowing());
    EXPECT_TRUE(editor->toast()->text().contains("could not be made: "))
        << editor->toast()->text().toStdString();
    EXPECT_TRUE(fs::is_directory(blocked));

    // With the way clear, Save makes the clip and hands it over.
    fs::remove_all(workingfiles::trimOutput());
    QTest::mouseClick(editor->saveBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return harness.result != nullptr; }, kWaitMs));
    EXPECT_EQ(editor->currentURL, fileUrl(workingfiles::trimOutput()));
    EXPECT_EQ(harness.result->sharevideoURL, editor->currentURL);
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

TEST_F(TrimPreviewTest, TheEditorsPreviewStaysPausedUnderThePanel) {
    openEditor(clipSpec(6.0));
    const std::shared_ptr<PreviewPlayer> preview = editor->vcPlayer->player();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isPlaying(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->currentTime().seconds() > 0.2; }, kWaitMs));
    openTrim();
    const media::Time pausedAt = preview->currentTime();
    EXPECT_FALSE(preview->isPlaying());
    // While the trim preview plays on, the editor's stays where it was paused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->playerTrim->currentTime().seconds() > 1.0; },
                                kWaitMs));
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_EQ(preview->currentTime(), pausedAt);
}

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
