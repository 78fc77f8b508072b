// The live filter preview against the render, for every filter: a frame of the rendered movie
// scaled to the preview's size and the preview's own frame of the same moment agree within PSNR
// 30 dB. The preview decodes pictures scaled down to its view, so the filters whose lengths and
// positions are in pixels (blurs, median, noise reduction, sharpening, the spot light) must scale
// them, or a blur looks several times stronger in the preview than in the saved movie.

#include "editor/FilterPreview.h"
#include "imaging/FilterTable.h"
#include "media/Asset.h"
#include "operations/OptiTracksew.h"
#include "platform/player/Player.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

namespace velora::editor::testing {
namespace {

const QSize kMovieSize{320, 240};
const QSize kPreviewSize{160, 120};  // a pixel scale of 0.5

double psnr(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage right = b.convertToFormat(QImage::Format_RGBA8888);
    double squares = 0;
    for (int y = 0; y < left.height(); ++y) {
        const uchar* p = left.constScanLine(y);
        const uchar* q = right.constScanLine(y);
        for (int x = 0; x < left.width() * 4; ++x) {
            if (x % 4 != 3) {
                const double d = double(p[x]) - double(q[x]);
                squares += d * d;
            }
        }
    }
    const double meanSquare = squares / (3.0 * left.width() * left.height());
    return meanSquare == 0 ? std::numeric_limits<double>::infinity()
                           : 10 * std::log10(255.0 * 255.0 / meanSquare);
}

// The first picture of the movie at `movie` as the preview shows it in a view of `viewSize`:
// decoded and scaled by the player, then through `handler` (when there is one).
QImage previewPicture(const std::string& movie, QSize viewSize,
                      const Player::FrameHandler& handler = {}) {
    Player player;
    player.setPictureFitSize(viewSize);
    player.setFrameHandler(handler);
    player.replaceCurrentItem(QString::fromStdString(movie));
    if (!QTest::qWaitFor([&] { return !player.currentPicture().isNull(); }, 10000)) {
        return {};
    }
    return player.currentPicture();
}

// The movie at `clip` rendered through `entry`; the clip itself for the original.
std::string render(const imaging::FilterEntry& entry, const std::string& clip,
                   const std::string& output) {
    if (entry.id == imaging::FilterId::original) {
        return clip;
    }
    FilterRenderOptions options;
    options.outputPath = output;
    std::promise<std::optional<std::string>> ended;
    OptiTracksew::applyFilter(
        std::string(entry.platformName), clip,
        [&](const std::string&) { ended.set_value(std::nullopt); },
        [&](const std::optional<std::string>& message) {
            ended.set_value(message.value_or("failed"));
        },
        options);
    const std::optional<std::string> failure = ended.get_future().get();
    return failure ? std::string() : output;
}

class FilterPreviewMatchTest : public ::testing::TestWithParam<imaging::FilterEntry> {
  protected:
    void SetUp() override {
        fixtures::ClipSpec spec;
        spec.width = kMovieSize.width();
        spec.height = kMovieSize.height();
        spec.durationSeconds = 0.2;
        spec.withAudio = false;
        clip = scratch.file("clip.mp4");
        fixtures::makeClip(clip, spec);
    }

    fixtures::ScratchDir scratch;
    std::string clip;
};

TEST_P(FilterPreviewMatchTest, ThePreviewShowsWhatTheRenderGivesAtThePreviewsSize) {
    const imaging::FilterEntry& entry = GetParam();
    SCOPED_TRACE(std::string(entry.title));

    // The rendered movie's first picture as the preview would show that movie.
    const std::string rendered = render(entry, clip, scratch.file("rendered.mov"));
    ASSERT_FALSE(rendered.empty());
    const QImage renderedInPreview = previewPicture(rendered, kPreviewSize);
    ASSERT_EQ(renderedInPreview.size(), kPreviewSize);

    // The live preview's first picture: the clip decoded for the view, through the filter.
    const QImage live =
        previewPicture(clip, kPreviewSize, filterPictureHandler(entry.id, kMovieSize));
    ASSERT_EQ(live.size(), kPreviewSize);
    EXPECT_GE(psnr(live, renderedInPreview), 30.0);
}

// A view bigger than the movie: the preview filters at the movie's own size, as the render does.
TEST(FilterPreviewBiggerThanTheMovieTest, FiltersAtTheMoviesSize) {
    fixtures::ScratchDir scratch;
    fixtures::ClipSpec spec;
    spec.width = kMovieSize.width();
    spec.height = kMovieSize.height();
    spec.durationSeconds = 0.2;
    spec.withAudio = false;
    const std::string clip = scratch.file("clip.mp4");
    fixtures::makeClip(clip, spec);
    const imaging::FilterEntry& blur = imaging::filterEntry(imaging::FilterId::gaussianBlur);
    const std::string rendered = render(blur, clip, scratch.file("rendered.mov"));
    ASSERT_FALSE(rendered.empty());

    const QSize view = kMovieSize * 2;
    const QImage renderedInView = previewPicture(rendered, view);
    const QImage live = previewPicture(clip, view, filterPictureHandler(blur.id, kMovieSize));
    ASSERT_FALSE(live.isNull());
    ASSERT_EQ(live.size(), renderedInView.size());
    EXPECT_GE(psnr(live, renderedInView), 30.0);
}

// Every entry but the masked variable blur, which makes no picture without a mask: its render is
// refused and its preview shows the clip as it is (the filter panel's tests hold both).
std::vector<imaging::FilterEntry> entriesWithAPicture() {
    std::vector<imaging::FilterEntry> entries;
    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        if (entry.id != imaging::FilterId::maskedVariableBlur) {
            entries.push_back(entry);
        }
    }
    return entries;
}

INSTANTIATE_TEST_SUITE_P(EveryFilter, FilterPreviewMatchTest,
                         ::testing::ValuesIn(entriesWithAPicture()),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace
}  // namespace velora::editor::testing
