// Rendering an edit list once from the original and applying its edits one by one, each tool
// rendering the last one's result, give the same movie within encoding loss: the same pictures
// (the index each source picture carries in its pixels) at the same times, and the same sound,
// at its pitch, in the same place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/OnePassRender.h"
#include "editing/SequentialRender.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

using namespace velora;
using namespace velora::editing;

namespace {

struct Case {
    // Also the test's name and the start of its two output files, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<Edit> edits;
    // The timeline built from the motion: pictures in between carry no index, so the two
    // renders' pictures are compared where both show a source picture.
    bool smooth = false;
};

std::string describe(const media::MediaError& error) {
    return error.localizedDescription;
}

// The strongest frequency in the middle of the longest stretch of sound.
double pitchOf(const fixtures::DecodedAudio& audio, double from, double to) {
    // Turns the seconds into sample positions in the first channel, kept inside the sound: a
    // negative start becomes 0 and an end past the sound becomes its length.
    const auto first = static_cast<size_t>(std::max(0.0, from) * audio.sampleRate);
    const auto last = std::min(audio.samples[0].size(), static_cast<size_t>(to * audio.sampleRate));
    // A stretch of 2048 samples or fewer is too short to measure and gives 0, which the test takes
    // as a failure and not as a pitch.
    if (last <= first + 2048) {
        return 0;
    }
    std::vector<float> window(audio.samples[0].begin() + static_cast<std::ptrdiff_t>(first),
                              audio.samples[0].begin() + static_cast<std::ptrdiff_t>(last));
    return fixtures::dominantFrequencyHz(window, audio.sampleRate);
}

class EquivalenceTest : public ::testing::TestWithParam<Case> {
  protected:
    // Runs once before the suite's cases, which share both sources and do not change them: a 3 s
    // movie with mono sound and a 1.3 s sound file at 660 Hz for the music edits.
    static void SetUpTestSuite() {
        fixtures::ClipSpec spec;
        spec.durationSeconds = 3.0;
        spec.audioStartSeconds = 0.6;  // silence first, so that placement shows
        spec.channels = 1;
        fixtures::makeClip(scratch_->file("clip.mp4"), spec);
        fixtures::ClipSpec tone;
        tone.withVideo = false;
        tone.channels = 1;
        tone.audioFrequencyHz = 660;
        tone.durationSeconds = 1.3;
        fixtures::makeClip(scratch_->file("tone.m4a"), tone);
    }
    static void TearDownTestSuite() {
        // The folder is held by a plain pointer, so it has to be deleted by hand when the suite
        // ends.
        delete scratch_;
        scratch_ = nullptr;
    }
    // Points the temporary folder into the scratch folder before a test renders, so that files
    // made on the way land there.
    EquivalenceTest() { environment.set("TMPDIR", scratch_->file("")); }

    static std::string file(const std::string& name) { return scratch_->file(name); }

    static fixtures::ScratchDir* scratch_;
    fixtures::ScopedEnvironment environment;
};

// Created before any test runs, because SetUpTestSuite() already writes its clips into it.
fixtures::ScratchDir* EquivalenceTest::scratch_ = new fixtures::ScratchDir;

}  // namespace

TEST_P(EquivalenceTest, OneRenderGivesWhatTheEditsOneByOneGive) {
    const Case& c = GetParam();
    std::vector<Edit> edits = c.edits;
    for (Edit& edit : edits) {
        // The case table names the sound file without a folder, as the scratch path belongs to the
        // run. The full path is filled in here, in a copy, because the parameter is const.
        if (MusicEdit* music = std::get_if<MusicEdit>(&edit)) {
            music->track = file(music->track);
        }
    }
    const EditList list{file("clip.mp4"), edits};
    const std::string stepped = file(std::string(c.name) + "-steps.mp4");
    const std::string once = file(std::string(c.name) + "-once.mp4");
    ListRenderOptions options;
    options.outputPath = stepped;
    // The edits done one after another are the reference. The single pass is then measured against
    // that result and not against numbers worked out by hand.
    EditStepResult reference = renderEditsOneByOne(list, options);
    ASSERT_FALSE(reference.error) << describe(*reference.error);
    // The same options serve both renders, so the output must be changed here or it would still
    // name the reference movie.
    options.outputPath = once;
    EditStepResult folded = renderInOnePass(list, once, options);
    ASSERT_FALSE(folded.error) << describe(*folded.error);

    const std::vector<fixtures::DecodedFrame> expected = fixtures::readVideoFrames(stepped);
    const std::vector<fixtures::DecodedFrame> actual = fixtures::readVideoFrames(once);
    // Stops the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(actual.size(), expected.size());
    int compared = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_NEAR(actual[i].seconds, expected[i].seconds, 0.002);
        // A negative index means the picture carries none. In a smooth case such a picture on
        // either side is skipped, after its time has been compared.
        if (c.smooth && (expected[i].index < 0 || actual[i].index < 0)) {
            continue;
        }
        EXPECT_EQ(actual[i].index, expected[i].index);
        ++compared;
    }
    // Without this a smooth case in which every picture was skipped would pass with no picture
    // compared.
    EXPECT_GT(compared, 0);

    const fixtures::DecodedAudio expectedSound = fixtures::readAudio(stepped);
    const fixtures::DecodedAudio actualSound = fixtures::readAudio(once);
    // The length comes from the decoded samples: 96000 samples at 48000 a second would be 2 s.
    const double expectedLength =
        static_cast<double>(expectedSound.samples[0].size()) / expectedSound.sampleRate;
    const double actualLength =
        static_cast<double>(actualSound.samples[0].size()) / actualSound.sampleRate;
    EXPECT_NEAR(actualLength, expectedLength, 0.03);
    const double onset = fixtures::soundOnsetSeconds(expectedSound);
    const double end = fixtures::soundEndSeconds(expectedSound);
    EXPECT_NEAR(fixtures::soundOnsetSeconds(actualSound), onset, 0.03);
    EXPECT_NEAR(fixtures::soundEndSeconds(actualSound), end, 0.03);
    // The window starts and ends 0.05 s inside the sound. Onset and end may differ by 0.03 s
    // between the movies, so the same window still lies within the sound of both.
    const double pitch = pitchOf(expectedSound, onset + 0.05, end - 0.05);
    // Zero would mean too little sound to measure, and the comparison below would then have a
    // tolerance of zero.
    ASSERT_GT(pitch, 0);
    // One percent of the pitch: for a sound at 660 Hz the two may differ by 6.6 Hz.
    EXPECT_NEAR(pitchOf(actualSound, onset + 0.05, end - 0.05), pitch, pitch * 0.01);
    // Compares the loudness over the whole length, which onset, end and pitch do not show.
    EXPECT_NEAR(fixtures::rmsLevel(actualSound.samples[0]),
                fixtures::rmsLevel(expectedSound.samples[0]), 0.03);
}

// The times in each case refer to the timeline left by the edits before them. In TrimSpeedReverse
// the trim keeps 2.1 s and double speed makes that 1.05 s; in CurveAfterReverse the last point at
// 3.0 s is the end of the reversed 3 s clip.
INSTANTIATE_TEST_SUITE_P(
    PairsAndTriples, EquivalenceTest,
    ::testing::Values(
        Case{"SpeedThenReverse", {SpeedEdit{0.5, false}, ReverseEdit{}}, false},
        Case{"ReverseThenSpeed", {ReverseEdit{}, SpeedEdit{0.5, false}}, false},
        Case{"TrimAfterACurve", {CurveEdit{"slow-middle", {}, false}, TrimEdit{0.5, 3.5}}, false},
        Case{"MusicThenSpeed", {MusicEdit{"tone.m4a"}, SpeedEdit{2.0, false}}, false},
        Case{"FilterThenSmooth", {FilterEdit{"Noir"}, SpeedEdit{0.5, true}}, true},
        Case{"TrimSpeedReverse", {TrimEdit{0.4, 2.5}, SpeedEdit{2.0, false}, ReverseEdit{}}, false},
        Case{
            "ReverseTrimSpeed", {ReverseEdit{}, TrimEdit{0.3, 2.0}, SpeedEdit{0.75, false}}, false},
        Case{"SpeedMusicReverse",
             {SpeedEdit{1.5, false}, MusicEdit{"tone.m4a"}, ReverseEdit{}},
             false},
        Case{"CurveAfterReverse",
             {ReverseEdit{}, CurveEdit{"", {{0, 1.0}, {1.5, 0.5}, {3.0, 2.0}}, false}},
             false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
