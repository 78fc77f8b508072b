// velora-cli's curve and curves commands, run as a program on small generated clips.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "operations/curves/CurvePresets.h"
#include "support/CliRun.h"
#include "support/ClipMaker.h"

namespace velora::curves {
namespace {

// Every run gets the fixture's scratch directory, so the clips, the outputs and the working file
// of one test stay under one root.
class CurveCliTest : public ::testing::Test {
  protected:
    clitesting::CliRun run(const std::string& arguments) {
        return clitesting::runCli(VELORA_CLI, scratch, arguments);
    }
    fixtures::ScratchDir scratch;
};

TEST_F(CurveCliTest, CurvesListsEveryPreset) {
    clitesting::CliRun result = run("curves --json");
    ASSERT_EQ(result.status, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    ASSERT_EQ(json.size(), curvePresets().size());
    EXPECT_EQ(json[0]["name"], curvePresets()[0].name);
    result = run("curves");
    ASSERT_EQ(result.status, 0) << result.err;
    for (const CurvePreset& preset : curvePresets()) {
        EXPECT_NE(result.out.find(preset.title), std::string::npos) << preset.name;
    }
}

TEST_F(CurveCliTest, CurveRendersAPresetOrPointsAndRefusesBadOnesInOneLine) {
    const std::string clip = scratch.file("clip.mp4");
    fixtures::ClipSpec spec;
    spec.durationSeconds = 1.0;
    fixtures::makeClip(clip, spec);
    const std::string output = scratch.file("ramp.mp4");

    clitesting::CliRun result =
        run("curve '" + clip + "' --preset 'Flash in' -o '" + output + "' --json");
    ASSERT_EQ(result.status, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["output"], output);
    // The command was given the title, this lookup uses the name, and both must lead to the same
    // preset. Its fractions are scaled to the 1 s clip, and the length may be one picture of 1/30
    // s off.
    auto curve = SpeedCurve::fromFractions(findCurvePreset("flash-in")->fractions, 1.0);
    EXPECT_NEAR(json["result"]["duration"].get<double>(), curve->targetSecondsFor(1.0), 1.0 / 30);

    // Points in seconds; without -o the speed working file.
    result = run("curve '" + clip + "' --points '0:0.5, 1:2'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, scratch.file("data") + "/Velora/Documents/SpeedVideo/SpeedVideo.m4v\n");

    // The good render above left a file here. Unless it is removed, the exists check in the loop
    // would fail for the first refused run.
    std::filesystem::remove(output);
    // Among the refusals: speed 9 is above the 4x limit, ';' does not separate points, 0.5 s stops
    // short of the 1 s clip, and a preset excludes points.
    for (const char* bad : {"--points '0:1,0.5:9,1:1'", "--points '0:1;1:1'", "--preset sideways",
                            "--points '0:1,0.5:1'", "", "--preset pulse --points 0:1"}) {
        result = run("curve '" + clip + "' " + bad + " -o '" + output + "'");
        EXPECT_NE(result.status, 0) << bad;
        // One newline in all means the reason is a single finished line, with no usage text after
        // it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(output)) << bad;
    }
}

}  // namespace
}  // namespace velora::curves
