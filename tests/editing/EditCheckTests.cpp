// Each edit's own checks on the timeline it meets, and the timeline's length along a list.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editing/Edit.h"
#include "editing/EditListCheck.h"
#include "editing/TimelineLength.h"
#include "operations/curves/CurvePresets.h"

namespace velora::editing {
namespace {

// Checks single edits against a timeline of a given length, then follows that length through a
// list of edits. The table compares the exact reason text from checkEdit, or its absence. The
// later tests cover what a single row cannot: each edit is judged on the timeline left by the
// edits before it, not on the length of the source clip.
struct CheckCase {
    const char* name;
    Edit edit;
    double timelineSeconds;
    std::optional<std::string> reason;  // nothing: the edit applies
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. It makes a failing row print its name.
void PrintTo(const CheckCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class EditCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(EditCheck, GivesTheReasonOrNothing) {
    // An empty optional equals only another empty one, so an unexpected reason fails as surely as
    // a missing or reworded one.
    EXPECT_EQ(checkEdit(GetParam().edit, GetParam().timelineSeconds), GetParam().reason);
}

// The accepted rows include the exact limits, 0.25x, 2.0x and a trim of the whole timeline, so the
// ranges are inclusive. NaN has its own row because every ordered comparison with it is false, and
// a test for below or above the range would let it through.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditCheck,
    ::testing::Values(
        CheckCase{"SlowestSpeed", SpeedEdit{0.25, true}, 4, std::nullopt},
        CheckCase{"FastestSpeed", SpeedEdit{2.0}, 4, std::nullopt},
        CheckCase{"TooFast", SpeedEdit{3.0}, 4,
                  "The speed must be between 0.25x and 2.0x, not 3.0x."},
        CheckCase{"TooSlow", SpeedEdit{0.2}, 4,
                  "The speed must be between 0.25x and 2.0x, not 0.2x."},
        CheckCase{"SpeedNotANumber", SpeedEdit{std::nan("")}, 4,
                  "The speed must be a number between 0.25x and 2.0x."},
        CheckCase{"PresetByName", CurveEdit{"flash-in", {}, false}, 4, std::nullopt},
        CheckCase{"PresetByTitle", CurveEdit{"Slow middle", {}, true}, 4, std::nullopt},
        CheckCase{"UnknownPreset", CurveEdit{"zoom", {}, false}, 4,
                  "There is no speed curve called \"zoom\"."},
        CheckCase{"CurvePoints", CurveEdit{"", {{0, 1}, {1.5, 0.25}, {3, 2}}, false}, 3,
                  std::nullopt},
        CheckCase{"CurveNeitherPresetNorPoints", CurveEdit{}, 4,
                  "A speed curve needs a preset or points."},
        CheckCase{"CurveBothPresetAndPoints", CurveEdit{"bullet", {{0, 1}}, false}, 4,
                  "A speed curve takes either a preset or points, not both."},
        CheckCase{"Reverse", ReverseEdit{}, 4, std::nullopt},
        CheckCase{"WholeTimeline", TrimEdit{0, 4}, 4, std::nullopt},
        CheckCase{"TrimInside", TrimEdit{1.5, 3.25}, 4, std::nullopt},
        CheckCase{"TrimPastTheEnd", TrimEdit{1.5, 4.5}, 4,
                  "The trim from 1.5 s to 4.5 s lies outside the clip, which is 4.0 s long at "
                  "that point."},
        CheckCase{"TrimBeforeTheStart", TrimEdit{-1, 2}, 4,
                  "The trim from -1.0 s to 2.0 s lies outside the clip, which is 4.0 s long at "
                  "that point."},
        CheckCase{"EmptyTrim", TrimEdit{2, 2}, 4,
                  "The trim from 2.0 s to 2.0 s keeps nothing: its end must come after its "
                  "start."},
        CheckCase{"BackwardsTrim", TrimEdit{3, 1}, 4,
                  "The trim from 3.0 s to 1.0 s keeps nothing: its end must come after its "
                  "start."},
        CheckCase{"FilterByTitle", FilterEdit{"Noir"}, 4, std::nullopt},
        CheckCase{"FilterByPlatformName", FilterEdit{"CISepiaTone"}, 4, std::nullopt},
        CheckCase{"UnknownFilter", FilterEdit{"Vintage"}, 4,
                  "There is no filter called \"Vintage\"."},
        CheckCase{"MusicTitle", MusicEdit{"Golden Hour"}, 4, std::nullopt},
        CheckCase{"NoMusic", MusicEdit{""}, 4, "No music track was chosen."}),
    [](const ::testing::TestParamInfo<CheckCase>& testCase) {
        // The row's name becomes the last part of the test's name, so it must be unique in the
        // table and hold only letters, digits and underscores.
        return std::string(testCase.param.name);
    });

// A plain test may share the suite's name: the table's tests are registered under Edits/EditCheck.
TEST(EditCheck, CurvePointsAreCheckedAgainstTheTimelineTheyMeet) {
    const CurveEdit curve{"", {{0, 1}, {1.5, 0.25}, {3, 2}}, false};
    EXPECT_EQ(checkEdit(curve, 3.0), std::nullopt);
    // The same points stop two seconds short of a five-second timeline.
    EXPECT_NE(checkEdit(curve, 5.0), std::nullopt);
}

TEST(EditKinds, EachEditHasItsKindAndName) {
    // The kind depends on the type alone. These edits hold default values, and the empty CurveEdit
    // has a kind although checkEdit refuses it.
    const std::vector<std::pair<Edit, std::string>> kinds = {
        {SpeedEdit{}, "Speed"}, {CurveEdit{}, "Curve"},   {ReverseEdit{}, "Reverse"},
        {TrimEdit{}, "Trim"},   {FilterEdit{}, "Filter"}, {MusicEdit{}, "Music"}};
    for (const auto& [edit, name] : kinds) {
        EXPECT_EQ(editKindName(editKind(edit)), name);
    }
}

TEST(TimelineLength, FollowsEveryEditOfTheList) {
    // The curve is laid over 2.5 s because that is what the trim from 1.5 to 4.0 s leaves by the
    // time the curve is reached.
    const double flashIn =
        curves::SpeedCurve::fromFractions(curves::findCurvePreset("flash-in")->fractions, 2.5)
            ->targetSecondsFor(2.5);
    const EditList list{
        "clip.mp4",
        {SpeedEdit{0.5}, FilterEdit{"Noir"}, TrimEdit{1.5, 4.0}, ReverseEdit{},
         MusicEdit{"Golden Hour"}, CurveEdit{"flash-in", {}, false}, SpeedEdit{2.0}}};
    // Entry n is the length after the first n edits, so seven edits need eight entries, starting
    // with the untouched 4 s. Half speed gives 4 / 0.5 = 8, the trim 4.0 - 1.5 = 2.5, and the
    // final 2x halves the curve's result. Filter, reverse and music change nothing.
    const std::vector<double> expected = {4.0, 8.0, 8.0, 2.5, 2.5, 2.5, flashIn, flashIn / 2};
    for (size_t count = 0; count < expected.size(); ++count) {
        EXPECT_DOUBLE_EQ(timelineSecondsAfter(list, 4.0, count), expected[count]) << count;
    }
    // Without a count the whole list is applied.
    EXPECT_DOUBLE_EQ(timelineSecondsAfter(list, 4.0), flashIn / 2);
    // A flash-in curve runs fast for its first 40 %, then at 0.3x: longer than the timeline.
    EXPECT_GT(flashIn, 2.5);
}

TEST(EditListCheck, TrimsAreCheckedOnTheTimelineAsItStandsAtThatEdit) {
    // 4 s at half speed is 8 s long: a trim to 6 s fits there.
    EXPECT_EQ(checkEditList({"clip.mp4", {SpeedEdit{0.5}, TrimEdit{5, 6}}}, 4.0), std::nullopt);
    // At double speed it is 2 s long: the same trim lies outside it.
    const std::optional<EditListProblem> problem =
        checkEditList({"clip.mp4", {SpeedEdit{2.0}, FilterEdit{"Noir"}, TrimEdit{5, 6}}}, 4.0);
    ASSERT_TRUE(problem);
    // The index counts from zero and includes edits that leave the length alone, so the trim after
    // the speed and the filter is 2.
    EXPECT_EQ(problem->editIndex, 2u);
    EXPECT_EQ(problem->reason,
              "The trim from 5.0 s to 6.0 s lies outside the clip, which is 2.0 s long at that "
              "point.");
}

}  // namespace
}  // namespace velora::editing
