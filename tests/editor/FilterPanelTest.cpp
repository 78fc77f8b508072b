// The filter panel driven through its buttons on real clips: the strip and its thumbnails, the
// chosen filter as the pending edit with the list played through it, done with and without a
// filter, the masked blur, failures, and the live preview on Velora's real player.

#include "EditorHarness.h"
#include "editor/FilterStripButton.h"
#include "editor/PlayerPreview.h"
#include "editor/Toast.h"
#include "imaging/ApplyFilter.h"
#include "imaging/FilterTable.h"
#include "media/ImageGenerator.h"
#include "operations/WorkingFiles.h"
#include "platform/player/Player.h"
#include "platform/player/PlayerView.h"
#include "ui/BottomConstraint.h"
#include "ui/Images.h"
#include "ui/ProgressOverlay.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <variant>

namespace velora::editor::testing {
namespace {

namespace fs = std::filesystem;

// Positions in the strip. The same number serves as the button's tag, the index in filterTable()
// and the value of the FilterId, so putting a filter in another place means changing these too.
constexpr int kOriginal = 0;
constexpr int kNoir = 5;
constexpr int kInvert = 11;
constexpr int kMaskedBlur = 18;

// The largest difference between the colour channels of any pixel: 0 for a grey picture.
int largestChroma(const QImage& picture) {
    // In this format the bytes lie in memory as red, green, blue, alpha on every platform, which
    // the steps of four and the indices below depend on.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    // A null picture has no rows and so gives 0, just like a grey one. Where a picture may be
    // missing, check isNull first, as the player test does.
    int largest = 0;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            const uchar* p = row + x * 4;
            // The bytes are promoted to int before subtracting, so negative differences are fine.
            // A pixel of (200, 180, 190) gives 20, 10 and 10, and counts as 20.
            largest = std::max(
                {largest, std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])});
        }
    }
    return largest;
}

// Every call returns a picture of its own, so a test can let the preview's handler change one and
// compare it with a fresh one.
QImage sample() {
    return ui::imageNamed(QStringLiteral("model1"))
        .toImage()
        .convertToFormat(QImage::Format_RGBA8888);
}

// `picture` through filter `index` of the strip, as the imaging library makes it.
QImage filtered(const QImage& picture, int index) {
    // Only the bits, size and stride are passed, not the pixel format, so `picture` must already
    // be RGBA8888, as sample() returns it.
    const imaging::ConstImageView view(picture.constBits(), picture.width(), picture.height(),
                                       picture.bytesPerLine());
    imaging::FilterResult result =
        imaging::applyFilter(imaging::filterTable()[static_cast<size_t>(index)].id, view);
    // Some filters make no picture from an image alone. Returning the input matches what the strip
    // shows for them.
    if (!result.image) {
        return picture;
    }
    // The QImage built here only borrows the pixels of `result`, which is gone when the function
    // returns, so the copy is needed.
    return QImage(result.image->row(0), result.image->width(), result.image->height(),
                  static_cast<qsizetype>(result.image->strideBytes()), QImage::Format_RGBA8888)
        .copy();
}

// The EffectVideo working files now in Documents.
std::vector<std::string> effectVideos() {
    std::vector<std::string> names;
    // Documents may be missing or, in the failure test, be a plain file. Both count as holding no
    // videos, where the iterator would throw.
    if (fs::is_directory(documentsDirectory())) {
        for (const auto& entry : fs::directory_iterator(documentsDirectory())) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            if (entry.path().filename().string().rfind("EffectVideo", 0) == 0) {
                names.push_back(entry.path().string());
            }
        }
    }
    return names;
}

// The picture of the movie at `url` one second in, upright.
QImage stillOf(const QUrl& url) {
    media::ImageGenerator generator(media::Asset::open(url.toLocalFile().toStdString()));
    std::optional<media::StillImage> still = generator.copyImageAtTime(media::Time{1, 1});
    // If no frame can be read the result is a null image, not a test failure.
    if (!still) {
        return {};
    }
    // `still` owns the pixels and ends with this function, so the picture has to be copied out.
    return QImage(still->pixels.data(), still->width, still->height, still->stride(),
                  QImage::Format_RGBA8888)
        .copy();
}

class FilterPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clip = harness.makeClip("clip.mp4");
        editor = harness.openEditor(clip);
        ASSERT_NE(editor, nullptr);
    }
    FilterStripButton* stripButton(int index) const {
        for (auto* button :
             editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
            if (button->tag() == index) {
                return button;
            }
        }
        return nullptr;
    }
    void openPanel() { QTest::mouseClick(editor->filterBtn, Qt::LeftButton); }
    void choose(int index) { QTest::mouseClick(stripButton(index), Qt::LeftButton); }
    void done() {
        QTest::mouseClick(editor->filterView->findChild<QWidget*>("filterDone"), Qt::LeftButton);
    }
    bool waitForRender() { return harness.waitForRender(); }
    const PreviewPlayer::PictureHandler& previewHandler() const {
        return harness.previewPlayer()->pictureHandler();
    }
    // The filters the preview plays the list through: those of a list player's list (nothing
    // for a player on a file), each the pending edit when it is the last.
    std::optional<std::vector<std::string>> previewFilters() const {
        const auto& list = harness.previewPlayer()->list;
        if (!list) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const editing::Edit& edit : list->edits) {
            if (const auto* filter = std::get_if<editing::FilterEdit>(&edit)) {
                names.push_back(filter->name);
            }
        }
        return names;
    }
    std::string pendingFilter() const {
        const std::optional<editing::Edit>& pending = editor->session().pending();
        const auto* filter = pending ? std::get_if<editing::FilterEdit>(&*pending) : nullptr;
        return filter ? filter->name : std::string();
    }

    EditorHarness harness;
    std::string clip;
    VideoEditController* editor = nullptr;
};

TEST_F(FilterPanelTest, TheStripHoldsTheOriginalAndTheFiltersOnTheSamplePicture) {
    QScrollArea* strip = editor->filterScrollView;
    EXPECT_EQ(strip->parentWidget(), editor->filterView);
    EXPECT_EQ(strip->geometry(), editor->filterView->rect());
    EXPECT_EQ(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(strip->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // 22 entries at steps of 80 make 1760. The last button starts at 5 + 80 * 21 = 1685 and, being
    // 75 wide, ends exactly at the content's edge.
    EXPECT_EQ(strip->widget()->minimumSize(), QSize(1760, 1));
    EXPECT_EQ(strip->widget()->findChildren<FilterStripButton*>().size(), 22);

    const QImage model = sample();
    ASSERT_FALSE(model.isNull());
    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        const int i = static_cast<int>(entry.id);
        SCOPED_TRACE(std::string(entry.title));
        FilterStripButton* button = stripButton(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(5 + 80 * i, 1, 75, 100));
        EXPECT_EQ(button->cornerRadius(), 5);
        EXPECT_EQ(button->borderWidth(), 0);
        auto* title = button->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), entry.title);
        // The title covers the lowest 21 rows of the 100 high button: 79 + 21 = 100.
        EXPECT_EQ(title->geometry(), QRect(0, 79, 75, 21));
        EXPECT_EQ(title->alignment(), Qt::AlignCenter);
        // Measured in the font really in use, so a title too long for its thumbnail fails here and
        // is not just cut off on screen.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), 75);

        // The thumbnail is the sample picture through the entry's filter; a filter that makes
        // no picture from an image alone leaves it as it is.
        const QImage thumbnail = button->backgroundImage(ui::ToolButton::State::Normal)
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(thumbnail, filtered(model, i));
        const bool leavesItAsItIs = entry.id == imaging::FilterId::original ||
                                    entry.id == imaging::FilterId::colorClamp ||
                                    entry.id == imaging::FilterId::maskedVariableBlur;
        // Checked in both directions: these three must equal the sample, and every other filter
        // must visibly change it.
        EXPECT_EQ(thumbnail == model, leavesItAsItIs);
    }
    EXPECT_EQ(
        largestChroma(stripButton(kNoir)->backgroundImage(ui::ToolButton::State::Normal).toImage()),
        0);
}

TEST_F(FilterPanelTest, TheFilterToolOpensThePanelAboveTheToolBar) {
    openPanel();
    EXPECT_TRUE(editor->filterBtn->isSelected());
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 0);
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);
    EXPECT_FALSE(editor->saveBtn->isVisible());
    EXPECT_FALSE(harness.previewPlayer()->isPlaying());
    // With a constant of 0 this panel reaches down to the screen's edge, behind the tool bar,
    // unlike the speed panel, which stops 80 above it. Its contents therefore have to sit high
    // enough, as checked next.
    EXPECT_EQ(editor->filterView->geometry().bottom() + 1, editor->height());
    // Every thumbnail and done show above the tool bar.
    const int toolBarTop = editor->bottomView->geometry().top();
    // mapTo follows the chain of parents, scroll position included, so this is where the thumbnail
    // really appears on the editor.
    const QRect thumbnail(stripButton(kNoir)->mapTo(editor, QPoint(0, 0)), QSize(75, 100));
    EXPECT_LE(thumbnail.bottom(), toolBarTop);
    auto* doneButton = editor->filterView->findChild<QWidget*>("filterDone");
    EXPECT_LE(doneButton->mapTo(editor, QPoint(0, doneButton->height())).y(), toolBarTop);

    // Each closes the other: the panel of the tool chosen last is the one on show.
    QTest::mouseClick(editor->speedBtn, Qt::LeftButton);
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), -80);
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 300);
    openPanel();
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 0);
}

TEST_F(FilterPanelTest, AChosenFilterShowsInThePausedPreviewAndTheOriginalTakesItAway) {
    openPanel();
    const auto before = harness.previewPlayer();
    choose(kNoir);
    EXPECT_EQ(stripButton(kNoir)->borderWidth(), 2);
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(stripButton(i)->borderWidth() > 0, i == kNoir) << i;
    }
    EXPECT_TRUE(editor->isFilterApplied);
    EXPECT_EQ(editor->strSelectedEffect, "CIPhotoEffectNoir");
    // The session's pending edit, and the preview plays the list with it from the original
    // (the player runs the filter at the preview's scale), paused, nothing rendered.
    EXPECT_EQ(pendingFilter(), "Noir");
    EXPECT_TRUE(editor->session().list().edits.empty());
    auto preview = harness.previewPlayer();
    EXPECT_NE(preview, before);
    EXPECT_EQ(editor->player, preview);
    EXPECT_EQ(preview->url(), fileUrl(clip));
    EXPECT_EQ(previewFilters(), std::vector<std::string>{"Noir"});
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::pendingEdit);
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    ASSERT_TRUE(editor->asset);
    EXPECT_EQ(editor->asset->path(), clip);
    EXPECT_TRUE(effectVideos().empty());

    // Another choice replaces it: the list holds one filter, the last chosen.
    choose(kInvert);
    EXPECT_EQ(editor->strSelectedEffect, "CIColorInvert");
    EXPECT_EQ(pendingFilter(), "ColorInvert");
    EXPECT_EQ(previewFilters(), std::vector<std::string>{"ColorInvert"});

    // The original: the unfiltered clip, and done renders nothing.
    choose(kOriginal);
    EXPECT_FALSE(editor->isFilterApplied);
    EXPECT_EQ(editor->strSelectedEffect, "CIColorInvert");
    EXPECT_EQ(stripButton(kOriginal)->borderWidth(), 2);
    EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);
    EXPECT_FALSE(previewFilters());
    EXPECT_FALSE(previewHandler());
    EXPECT_FALSE(editor->session().pending());
    EXPECT_FALSE(harness.previewPlayer()->isPlaying());
    done();
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 300);
    EXPECT_EQ(editor->speedViewBottomConstraint->constant(), 300);
    EXPECT_TRUE(editor->saveBtn->isVisible());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(effectVideos().empty());
}

// A chosen filter closed without done, each way the panel closes, is gone: the preview is back on
// the current clip and a done in a later opening applies nothing.
TEST_F(FilterPanelTest, AChosenFilterClosedWithoutDoneIsDroppedAndNeverAppliedLater) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Escape",
         [&] {
             harness.window.activateWindow();
             QTest::keyClick(editor, Qt::Key_Escape);
         }},
        {"the speed tool", [&] { QTest::mouseClick(editor->speedBtn, Qt::LeftButton); }},
        {"the trim tool", [&] { QTest::mouseClick(editor->trimBtn, Qt::LeftButton); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        openPanel();
        choose(kNoir);
        ASSERT_EQ(pendingFilter(), "Noir");
        way.close();
        EXPECT_NE(editor->openPanel(), Panel::filter);
        EXPECT_FALSE(editor->session().pending());
        EXPECT_FALSE(editor->isFilterApplied);
        EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
        EXPECT_EQ(harness.previewPlayer()->url(), editor->currentURL);
        EXPECT_FALSE(previewFilters());
        editor->closePanelWithoutApplying();

        openPanel();
        EXPECT_EQ(stripButton(kOriginal)->borderWidth(), 2);
        done();
        EXPECT_FALSE(harness.window.progressOverlay().isShown());
        EXPECT_EQ(editor->currentURL, fileUrl(clip));
        EXPECT_TRUE(editor->session().list().edits.empty());
        EXPECT_TRUE(effectVideos().empty());
    }
}

TEST_F(FilterPanelTest, DoneWithoutAChoiceClosesThePanelAndRendersNothing) {
    openPanel();
    done();
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 300);
    EXPECT_TRUE(editor->saveBtn->isVisible());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(effectVideos().empty());
}

TEST_F(FilterPanelTest, DoneAppliesAFilterChosenInThisOpeningOnce) {
    openPanel();
    choose(kNoir);
    const auto shown = harness.previewPlayer();
    done();
    // Applied at once, no overlay: the paused preview of the list with it stays, unmarked, and
    // the render follows behind the screen.
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_TRUE(editor->session().list().edits ==
                std::vector<editing::Edit>{editing::FilterEdit{"Noir"}});
    EXPECT_FALSE(editor->session().pending());
    EXPECT_EQ(harness.previewPlayer(), shown);
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_EQ(editor->previewContent(), VideoEditController::PreviewContent::currentClip);
    EXPECT_EQ(editor->filterViewBottomConstraint->constant(), 300);
    EXPECT_TRUE(editor->saveBtn->isVisible());
    ASSERT_TRUE(waitForRender());

    const QUrl first = editor->currentURL;
    EXPECT_EQ(effectVideos(), std::vector<std::string>{first.toLocalFile().toStdString()});
    EXPECT_EQ(fs::path(first.toLocalFile().toStdString()).extension(), ".m4v");
    EXPECT_NEAR(pictureSeconds(first), 2.0, 0.05);
    EXPECT_LE(largestChroma(stillOf(first)), 4);  // grey, up to the encoder's rounding
    EXPECT_GT(largestChroma(stillOf(fileUrl(clip))), 40);
    ASSERT_TRUE(editor->asset);
    EXPECT_EQ(editor->asset->path(), first.toLocalFile().toStdString());
    // The applied list still on show, paused, as the render shows it.
    EXPECT_TRUE(harness.previewShowsTheAppliedList());
    EXPECT_FALSE(harness.previewPlayer()->isPlaying());
    EXPECT_FALSE(previewHandler());
    EXPECT_TRUE(editor->session().list().edits ==
                std::vector<editing::Edit>{editing::FilterEdit{"Noir"}});
    EXPECT_EQ(editor->vcPlayer->view()->parentWidget(), editor->playerView);
    EXPECT_FALSE(editor->isFilterApplied);

    // Opened again, the panel starts from the clip as it is: done without a choice applies
    // nothing, so an invert does not undo itself and blurs do not stack.
    openPanel();
    EXPECT_EQ(stripButton(kOriginal)->borderWidth(), 2);
    EXPECT_EQ(stripButton(kNoir)->borderWidth(), 0);
    done();
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->currentURL, first);
    EXPECT_EQ(effectVideos().size(), 1u);

    // A new choice is applied over the filtered clip, into another file.
    openPanel();
    choose(kInvert);
    done();
    ASSERT_TRUE(waitForRender());
    const QUrl second = editor->currentURL;
    EXPECT_NE(second, first);
    EXPECT_EQ(effectVideos().size(), 2u);
    EXPECT_TRUE(fs::exists(first.toLocalFile().toStdString()));
    EXPECT_LE(largestChroma(stillOf(second)), 4);
    EXPECT_NEAR(qGray(stillOf(second).pixel(80, 60)), 255 - qGray(stillOf(first).pixel(80, 60)), 6);
}

// The masked blur makes no picture from a clip alone: choosing it says why at once, the choice
// before stays pending and on show, and done never applies the blur.
TEST_F(FilterPanelTest, TheMaskedBlurSaysWhyItCannotBeChosenAndDoneNeverAppliesIt) {
    for (const int before : {kOriginal, kNoir}) {
        SCOPED_TRACE(before);
        openPanel();
        if (before != kOriginal) {
            choose(before);
        }
        const auto shown = harness.previewPlayer();
        choose(kMaskedBlur);
        EXPECT_TRUE(editor->toast()->isShowing());
        EXPECT_TRUE(editor->toast()->text().contains("mask"))
            << editor->toast()->text().toStdString();
        EXPECT_EQ(harness.previewPlayer(), shown) << "the preview as it was";
        EXPECT_EQ(stripButton(before)->borderWidth(), 2);
        EXPECT_EQ(stripButton(kMaskedBlur)->borderWidth(), 0);
        EXPECT_EQ(pendingFilter(), before == kNoir ? "Noir" : "");
        EXPECT_EQ(editor->isFilterApplied, before == kNoir);
        editor->closePanelWithoutApplying();
    }
    openPanel();
    choose(kMaskedBlur);
    done();
    EXPECT_FALSE(harness.window.progressOverlay().isShown());
    EXPECT_EQ(editor->currentURL, fileUrl(clip));
    EXPECT_TRUE(editor->session().list().edits.empty());
    EXPECT_TRUE(effectVideos().empty());
}

// A render behind the screen that fails says why; the filter stays applied (Save tries again) and
// the current clip is as it was.
TEST_F(FilterPanelTest, AFailedRenderSaysSoAndKeepsTheClipAndTheFilter) {
    const std::string blocker = documentsDirectory();
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"Documents cannot be made",
         [&] {
             // The editor made Documents at load (for its edit history): take it away first.
             fs::remove_all(blocker);
             fs::create_directories(applicationDataDirectory());
             std::ofstream(blocker) << "not a folder";
         }},
        {"the clip is gone", [&] { fs::remove(clip); }},
    };
    size_t applied = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPanel();
        choose(kNoir);
        c.breakIt();
        done();
        ASSERT_TRUE(waitForRender());
        EXPECT_TRUE(editor->toast()->isShowing());
        EXPECT_TRUE(editor->toast()->text().contains("could not be made"))
            << editor->toast()->text().toStdString();
        EXPECT_EQ(editor->currentURL, fileUrl(clip));
        EXPECT_EQ(editor->session().list().edits.size(), ++applied) << "the filter is kept";
        EXPECT_FALSE(editor->isCurrentClipOfList());
        // The panel has closed, and nothing waits to be applied.
        EXPECT_FALSE(editor->isFilterApplied);
        EXPECT_TRUE(harness.previewShowsTheAppliedList());
        EXPECT_FALSE(editor->session().pending());
        EXPECT_TRUE(editor->saveBtn->isVisible());
        EXPECT_TRUE(effectVideos().empty());
    }
}

// Runs without the fixture because the harness needs another player factory. The clip lasts three
// seconds, well over the half second that is sampled while it plays.
TEST(FilterPanelPlayerTest, ThePlayerShowsThePreviewThroughTheFilterWhilePlaying) {
    EditorHarness harness(std::make_unique<PlayerPreviewFactory>());
    VideoEditController* editor = harness.openEditor(harness.makeClip("clip.mp4", 3.0));
    ASSERT_NE(editor, nullptr);
    // The cast succeeds only for the real player's view, so it also shows that the factory passed
    // in was used.
    auto* view = qobject_cast<PlayerView*>(editor->vcPlayer->view());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(editor->filterBtn, Qt::LeftButton);
    FilterStripButton* noir = nullptr;
    for (auto* button : editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
        if (button->tag() == kNoir) {
            noir = button;
        }
    }
    ASSERT_NE(noir, nullptr);
    QTest::mouseClick(noir, Qt::LeftButton);
    ASSERT_TRUE(view->player());
    EXPECT_FALSE(view->player()->isPlaying());
    // Asks the view for its player each time, as a choice can replace it. Exactly 0 can be
    // required here, with no tolerance for encoding, because the filter is applied after decoding.
    auto grey = [&] {
        const QImage shown = view->player()->currentPicture();
        return !shown.isNull() && largestChroma(shown) == 0;
    };
    // The paused picture arrives some time after the click, so it is waited for instead of read at
    // once.
    ASSERT_TRUE(QTest::qWaitFor(grey, 10000));
    // Decoded for the view: no larger than the preview.
    EXPECT_LE(view->player()->currentPicture().width(), editor->playerView->width());

    // Playing, every picture shown goes through the filter.
    const int presentedBefore = view->player()->presentedFrameCount();
    editor->player->play();
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(50);
        EXPECT_TRUE(grey());
    }
    // More pictures must have been presented during the loop; otherwise its ten checks could all
    // have looked at the same paused one.
    EXPECT_GT(view->player()->presentedFrameCount(), presentedBefore);

    // The original takes the filter away.
    for (auto* button : editor->filterScrollView->widget()->findChildren<FilterStripButton*>()) {
        if (button->tag() == kOriginal) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    // The unfiltered picture also takes time to arrive. Colour above 40 is the level the source
    // clip is known to pass in the render test.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shown = view->player()->currentPicture();
            return !shown.isNull() && largestChroma(shown) > 40;
        },
        10000));
}

}  // namespace
}  // namespace velora::editor::testing
