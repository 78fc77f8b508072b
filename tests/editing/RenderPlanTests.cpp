// The planner takes the cheapest exact route for a list, and each route renders what the list
// says: a copy for a list that changes nothing, one smart cut for trims of trims, the lossless
// speed change for a constant speed of an H.264 clip, the tool itself for one edit, one pass
// otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
