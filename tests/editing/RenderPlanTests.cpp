// The planner takes the cheapest exact route for a list, and each route renders what the list
// says: a copy for a list that changes nothing, one smart cut for trims of trims, the lossless
// speed change for a constant speed of an H.264 clip (after a smart cut where trims come with
// it), the tool itself for one edit, one pass otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "editing/RenderPlan.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

using namespace velora;
using namespace velora::editing;

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of what the ffmpeg command line prints for `arguments`.
std::vector<std::string> ffmpegLines(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -v error " + arguments;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) {
        lines.emplace_back(buffer);
    }
    return lines;
}

// The MD5 of every picture packet as the file holds it, in decode order (ffmpeg's framemd5).
std::vector<std::string> pictureHashes(const std::string& path) {
    std::vector<std::string> hashes;
    for (const std::string& line :
         ffmpegLines("-i '" + path + "' -map 0:v:0 -c copy -f framemd5 -")) {
        if (!line.empty() && line.front() != '#') {
            hashes.push_back(line.substr(line.rfind(',') + 1));
        }
    }
    return hashes;
}

// Every picture's luma as the ffmpeg command line decodes it, in presentation order.
std::vector<std::vector<uint8_t>> ffmpegLuma(const std::string& path, size_t pixels) {
    const std::string command =
        "ffmpeg -nostdin -v error -i '" + path + "' -map 0:v:0 -f rawvideo -pix_fmt gray -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint8_t> picture(pixels);
    while (pipe && fread(picture.data(), 1, pixels, pipe.get()) == pixels) {
        pictures.push_back(picture);
    }
    return pictures;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        squares += d * d;
    }
    return squares == 0 ? 99.0
                        : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

class RenderPlanTest : public ::testing::Test {
  protected:
    RenderPlanTest() {
        environment.set("TMPDIR", scratch.file(""));
        fixtures::ClipSpec spec;
        spec.durationSeconds = 2.0;
        fixtures::makeClip(source, spec);
    }
    fixtures::ScratchDir scratch;
    fixtures::ScopedEnvironment environment;
    std::string source = scratch.file("clip.mp4");
};

}  // namespace

TEST_F(RenderPlanTest, EachListTakesTheCheapestExactRoute) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        bool reencode;
        RenderRoute route;
    };
    const Case cases[] = {
        {"nothing", {}, false, RenderRoute::copy},
        {"the same speed", {SpeedEdit{1.0, true}}, false, RenderRoute::copy},
        {"nothing, re-encoded", {}, true, RenderRoute::smartCut},  // a cut of the whole, re-encoded
        {"one trim", {TrimEdit{0.5, 1.5}}, false, RenderRoute::ownTool},
        {"trims of trims", {TrimEdit{0.5, 1.8}, TrimEdit{0.2, 1.0}}, false, RenderRoute::smartCut},
        {"speeds",
         {SpeedEdit{0.5, false}, SpeedEdit{0.5, false}},
         false,
         RenderRoute::losslessSpeed},
        {"a trim then a speed",
         {TrimEdit{0.5, 1.5}, SpeedEdit{2.0, false}},
         false,
         RenderRoute::losslessSpeed},
        {"a speed then trims",
         {SpeedEdit{0.5, false}, TrimEdit{0.5, 3.0}, TrimEdit{0.1, 2.0}},
         false,
         RenderRoute::losslessSpeed},
        {"a trim and speeds that cancel out",
         {TrimEdit{0.5, 1.5}, SpeedEdit{2.0, false}, SpeedEdit{0.5, false}},
         false,
         RenderRoute::smartCut},
        {"a trim then a speed, re-encoded",
         {TrimEdit{0.5, 1.5}, SpeedEdit{2.0, false}},
         true,
         RenderRoute::onePass},
        {"speeds, re-encoded",
         {SpeedEdit{0.5, false}, SpeedEdit{0.5, false}},
         true,
         RenderRoute::onePass},
        {"a smooth slow speed",
         {SpeedEdit{0.5, true}, SpeedEdit{2.0, false}},
         false,
         RenderRoute::onePass},
        {"speed and filter",
         {SpeedEdit{2.0, false}, FilterEdit{"Noir"}},
         false,
         RenderRoute::onePass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListRenderOptions options;
        options.reencode = c.reencode;
        media::MediaError error;
        std::optional<RenderPlan> plan = planRender({source, c.edits}, options, &error);
        ASSERT_TRUE(plan) << error.localizedDescription;
        EXPECT_EQ(plan->route, c.route);
    }
}

TEST_F(RenderPlanTest, TheCheapRoutesRenderWhatTheListSays) {
    ListRenderOptions options;
    media::MediaError error;

    // A copy is the source, byte for byte.
    const std::string copy = scratch.file("copy.mp4");
    EditList unchanged{source, {}};
    std::optional<RenderPlan> plan = planRender(unchanged, options, &error);
    ASSERT_TRUE(plan);
    EditStepResult result = renderPlanned(unchanged, *plan, copy, options);
    ASSERT_FALSE(result.error) << result.error->localizedDescription;
    EXPECT_EQ(contents(copy), contents(source));

    // Trims of trims: the part of the original the second keeps of the first, from the picture
    // shown at its start (0.5 s shows picture 15, then 0.2 s into that shows picture 21).
    const std::string cut = scratch.file("cut.mp4");
    EditList trims{source, {TrimEdit{0.5, 1.8}, TrimEdit{0.2, 1.0}}};
    plan = planRender(trims, options, &error);
    ASSERT_TRUE(plan);
    result = renderPlanned(trims, *plan, cut, options);
    ASSERT_FALSE(result.error) << result.error->localizedDescription;
    std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(cut);
    ASSERT_EQ(frames.size(), 24u);  // [0.7, 1.5) of the original
    EXPECT_EQ(frames.front().index, 21);
    EXPECT_EQ(frames.back().index, 44);

    // Two half speeds: a quarter speed, every picture kept at four times its time.
    const std::string slow = scratch.file("slow.mp4");
    EditList speeds{source, {SpeedEdit{0.5, false}, SpeedEdit{0.5, false}}};
    plan = planRender(speeds, options, &error);
    ASSERT_TRUE(plan);
    result = renderPlanned(speeds, *plan, slow, options);
    ASSERT_FALSE(result.error) << result.error->localizedDescription;
    frames = fixtures::readVideoFrames(slow);
    ASSERT_EQ(frames.size(), 60u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].index, static_cast<int>(i));
        EXPECT_NEAR(frames[i].seconds, static_cast<double>(i) * 4.0 / 30.0, 0.002);
    }
}

TEST_F(RenderPlanTest, TrimsAndASpeedCopyTheGroupsInsideAndEncodeOnlyTheEdges) {
    // Key pictures every 10: trimming [0.5, 3.3) keeps pictures 15 to 98, of which the groups
    // from 20 to 89 are whole and copied; 15 to 19 and 90 to 98 are the edges, encoded again.
    fixtures::ClipSpec spec;
    spec.durationSeconds = 4.0;
    spec.keyframeInterval = 10;
    const std::string clip = scratch.file("keyed.mp4");
    fixtures::makeClip(clip, spec);
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        double factor;
    };
    const Case cases[] = {
        {"trim, then half speed", {TrimEdit{0.5, 3.3}, SpeedEdit{0.5, false}}, 0.5},
        // At twice the speed first, [0.25, 1.65) of that timeline is the same part of the clip.
        {"twice the speed, then trim", {SpeedEdit{2.0, false}, TrimEdit{0.25, 1.65}}, 2.0},
    };
    const std::vector<std::string> sourceHashes = pictureHashes(clip);
    const size_t pixels = static_cast<size_t>(spec.width * spec.height);
    const std::vector<std::vector<uint8_t>> sourceLuma = ffmpegLuma(clip, pixels);
    ASSERT_EQ(sourceLuma.size(), 120u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListRenderOptions options;
        media::MediaError error;
        const EditList list{clip, c.edits};
        std::optional<RenderPlan> plan = planRender(list, options, &error);
        ASSERT_TRUE(plan) << error.localizedDescription;
        ASSERT_EQ(plan->route, RenderRoute::losslessSpeed);
        EXPECT_NEAR(plan->cut.start.seconds(), 0.5, 1e-9);
        EXPECT_NEAR(plan->cut.end().seconds(), 3.3, 1e-9);
        const std::string output = scratch.file("trimmed.mp4");
        const EditStepResult result = renderPlanned(list, *plan, output, options);
        ASSERT_FALSE(result.error) << result.error->localizedDescription;

        // Every picture kept, each at its time scaled from the trim's start.
        const std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(output);
        ASSERT_EQ(frames.size(), 84u);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].index, static_cast<int>(15 + i));
            EXPECT_NEAR(frames[i].seconds, static_cast<double>(i) / 30.0 / c.factor, 0.002);
        }
        // The 70 packets of the whole groups, bit for bit and in order, between the edges.
        const std::vector<std::string> hashes = pictureHashes(output);
        const auto first = std::find(sourceHashes.begin(), sourceHashes.end(), hashes[5]);
        ASSERT_NE(first, sourceHashes.end()) << "the first picture after the head is not copied";
        ASSERT_EQ(first - sourceHashes.begin(), 20);
        for (size_t i = 0; i < 70; ++i) {
            ASSERT_EQ(hashes[5 + i], sourceHashes[20 + i]) << "packet " << 5 + i;
        }
        for (size_t i : {size_t{0}, size_t{4}, size_t{75}, size_t{83}}) {
            EXPECT_EQ(std::count(sourceHashes.begin(), sourceHashes.end(), hashes[i]), 0)
                << "edge packet " << i << " should be encoded anew";
        }
        // The pictures as ffmpeg decodes them: the copied ones identical to the source's at the
        // mapped times, the edges close to them.
        const std::vector<std::vector<uint8_t>> luma = ffmpegLuma(output, pixels);
        ASSERT_EQ(luma.size(), 84u);
        for (size_t i = 0; i < luma.size(); ++i) {
            const double quality = psnr(luma[i], sourceLuma[15 + i]);
            if (i >= 5 && i < 75) {
                EXPECT_EQ(quality, 99.0) << "copied picture " << i;
            } else {
                EXPECT_GT(quality, 35.0) << "edge picture " << i;
            }
        }
        // The sound lasts as long as the pictures and keeps its pitch.
        const fixtures::DecodedAudio sound = fixtures::readAudio(output);
        const double seconds = static_cast<double>(sound.samples[0].size()) / sound.sampleRate;
        EXPECT_NEAR(seconds, 84.0 / 30.0 / c.factor, 0.03);
        const size_t quarter = sound.samples[0].size() / 4;
        const std::vector<float> middle(
            sound.samples[0].begin() + static_cast<std::ptrdiff_t>(quarter),
            sound.samples[0].end() - static_cast<std::ptrdiff_t>(quarter));
        EXPECT_NEAR(fixtures::dominantFrequencyHz(middle, sound.sampleRate), 440.0, 4.4);
    }
}
