// Merges of generated tones measured in the result: where each frequency sounds and at what
// level, how long the result runs, and that the pictures come through unchanged.
#include <cmath>

#include "MediaProbe.h"
#include "MergeFixtures.h"
#include "MergeTestSupport.h"
#include "media/Asset.h"

namespace tracksew_test {
namespace {

// Each source has its own frequency, so its level can be measured inside the mix. The levels leave
// headroom: the loudest overlap in these tests is 0.4 + 0.4 = 0.8 of full scale.
constexpr Tone kMovieTone{440.0, 0.4};
constexpr Tone kFirstTone{660.0, 0.4};
constexpr Tone kSecondTone{990.0, 0.4};
constexpr double kAbsent = 0.0;

TracksewTime seconds(double value) {
    return TracksewTime::fromSeconds(value);
}

// A frequency's expected amplitude over a stretch of the result (kAbsent: silent there).
struct Window {
    double frequencyHz;
    double fromSeconds;
    double toSeconds;
    double amplitude;
};

void expectWindows(const DecodedSound& sound, const std::vector<Window>& windows) {
    for (const Window& window : windows) {
        double measured =
            sound.amplitudeOf(window.frequencyHz, window.fromSeconds, window.toSeconds);
        SCOPED_TRACE(testing::Message() << window.frequencyHz << " Hz over [" << window.fromSeconds
                                        << ", " << window.toSeconds << ") s");
        // Silence needs a fixed bound, because a tolerance relative to an expected level of 0
        // would be 0 too. For an expected 0.2 the relative tolerance is 0.016.
        if (window.amplitude == kAbsent) {
            EXPECT_LT(measured, 0.01);
        } else {
            EXPECT_NEAR(measured, window.amplitude, window.amplitude * 0.08);
        }
    }
}

// Frame k of the result is frame firstSourceFrame + k of the movie, shown at k / 25 s.
void expectPictures(const std::filesystem::path& path, int frameCount, int firstSourceFrame) {
    std::vector<DecodedPicture> pictures = decodePictures(path);
    // Stops this helper before the loop can index past the end, but the calling test goes on.
    ASSERT_EQ(pictures.size(), static_cast<size_t>(frameCount));
    for (int k = 0; k < frameCount; ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        EXPECT_NEAR(pictures[static_cast<size_t>(k)].seconds,
                    static_cast<double>(k) / kFramesPerSecond, 0.002);
        // Neighbouring frames differ by 4 in brightness, so a tolerance of 1.5 still tells a frame
        // from the one before or after it.
        EXPECT_NEAR(pictures[static_cast<size_t>(k)].meanLuma, lumaOfFrame(firstSourceFrame + k),
                    1.5);
    }
}

class MergeMixTest : public MergeTest {
  protected:
    void SetUp() override {
        // The base class sets the folder that file() builds on, so it has to run before the
        // fixtures are written.
        MergeTest::SetUp();
        writeMovie(file("movie.mp4"), 2.0, kMovieTone);
        writeToneFile(file("first.wav"), kFirstTone, 1.0);
        writeToneFile(file("second.wav"), kSecondTone, 1.2);
    }
};

TEST_F(MergeMixTest, EachInputSoundsAtItsLevelAndPlaceAndTheLastOneLengthensTheResult) {
    Tracksew::Asset movie(file("movie.mp4"), 0.5f, seconds(0.0), seconds(2.0));
    Tracksew::Asset first(file("first.wav"), 1.0f, seconds(0.5), seconds(1.0));
    // Runs from 1.5 s to 2.7 s, past the movie's end at 2.0 s, which is what makes the result 2.7
    // s long.
    Tracksew::Asset second(file("second.wav"), 0.25f, seconds(1.5));  // its whole 1.2 s

    MergeOutcome outcome = mergeToEnd(movie, {first, second});

    ASSERT_TRUE(outcome.result.has_value());
    ASSERT_TRUE(outcome.result->isSuccess()) << outcome.result->failure().localizedDescription;
    EXPECT_EQ(outcome.result->url(), mergedVideoPath());
    auto merged = media::Asset::open(outcome.result->url());
    ASSERT_TRUE(merged);
    EXPECT_NEAR(merged->duration().seconds(), 2.7, 0.05);

    DecodedSound sound = decodeSound(outcome.result->url());
    EXPECT_NEAR(sound.durationSeconds(), 2.7, 0.05);
    // The windows stay 0.1 s away from the points where a tone starts or stops, so a slight shift
    // at an edge does not fail the test.
    expectWindows(sound, {
                             {440.0, 0.1, 1.9, 0.5 * kMovieTone.amplitude},
                             {440.0, 2.1, 2.6, kAbsent},
                             {660.0, 0.0, 0.4, kAbsent},
                             {660.0, 0.6, 1.4, kFirstTone.amplitude},
                             {660.0, 1.6, 2.6, kAbsent},
                             {990.0, 0.0, 1.4, kAbsent},
                             {990.0, 1.6, 2.6, 0.25 * kSecondTone.amplitude},
                         });
    // 0.4 against 0.25 * 0.4 = 0.1 gives 4. The ratio checks the balance between the two sounds
    // apart from their absolute levels.
    double levelRatio = sound.amplitudeOf(660.0, 0.6, 1.4) / sound.amplitudeOf(990.0, 1.6, 2.6);
    EXPECT_NEAR(levelRatio, 1.0 / 0.25, 0.2);

    // The pictures end with the movie: 2.0 s at 25 a second is 50 frames, although the sound runs
    // on to 2.7 s.
    expectPictures(outcome.result->url(), 50, 0);

    ASSERT_GE(outcome.progress.size(), 2u);
    EXPECT_EQ(outcome.progress.front(), 0.0f);
    EXPECT_EQ(outcome.progress.back(), 1.0f);
    // Equal neighbours pass here; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
    EXPECT_FALSE(outcome.progressAfterCompletion);
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{"started", "success"}));
}

TEST_F(MergeMixTest, TheMoviesStartTimeTrimsItsStartAndItsLevelHoldsThroughout) {
    // For the movie the start time is a position in its own file, and the range taken is 0.4 s to
    // 1.4 s. For an added sound, as in the test above, it is the place in the result.
    Tracksew::Asset movie(file("movie.mp4"), 0.5f, seconds(0.4), seconds(1.0));

    MergeOutcome outcome = mergeToEnd(movie, {});

    ASSERT_TRUE(outcome.result.has_value() && outcome.result->isSuccess());
    DecodedSound sound = decodeSound(outcome.result->url());
    EXPECT_NEAR(sound.durationSeconds(), 1.0, 0.05);
    // The level holds before 0.4 s of the result too, where the movie's range began in its file.
    expectWindows(sound, {
                             {440.0, 0.05, 0.35, 0.5 * kMovieTone.amplitude},
                             {440.0, 0.45, 0.95, 0.5 * kMovieTone.amplitude},
                         });
    // 0.4 s * 25 = 10, so the first picture shown is source frame 10 with brightness 56, and one
    // second holds 25 frames.
    expectPictures(outcome.result->url(), 25, 10);
}

// Two merges asked for at once take turns: each completion finds its own result in the one
// output file, and the second replaces the first.
TEST_F(MergeMixTest, ConcurrentMergesEachFindTheirOwnResultAndTheLaterReplacesTheEarlier) {
    Tracksew::Asset movie(file("movie.mp4"), 1.0f, seconds(0.0), seconds(2.0));
    struct Seen {
        std::filesystem::path url;
        double firstLevel;
        double secondLevel;
    };
    std::vector<Seen> seen;
    // Measures inside the completion because both merges write the same file: once the queue has
    // finished, only the second result is left to read.
    auto measure = [&seen](TracksewResult result) {
        ASSERT_TRUE(result.isSuccess()) << result.failure().localizedDescription;
        DecodedSound sound = decodeSound(result.url());
        seen.push_back(
            {result.url(), sound.amplitudeOf(660.0, 0.6, 1.4), sound.amplitudeOf(990.0, 0.6, 1.4)});
        // The queue has to keep running after the first completion, or the second would not be
        // delivered.
        if (seen.size() == 2) {
            TracksewMainQueue::stop();
        }
    };
    Tracksew tracksew(TracksewMainQueue::executor(), log_.sink());
    tracksew.merge(movie, {Tracksew::Asset(file("first.wav"), 1.0f, seconds(0.5))}, {}, measure);
    // Asked for before the queue runs, so the first merge's completion has not been called yet.
    tracksew.merge(movie, {Tracksew::Asset(file("second.wav"), 1.0f, seconds(0.5))}, {}, measure);
    TracksewMainQueue::run();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].url, seen[1].url);
    EXPECT_NEAR(seen[0].firstLevel, kFirstTone.amplitude, 0.03);
    EXPECT_LT(seen[0].secondLevel, 0.01);
    EXPECT_LT(seen[1].firstLevel, 0.01);
    EXPECT_NEAR(seen[1].secondLevel, kSecondTone.amplitude, 0.03);
    // Reads the file once more after both completions to show that the second result is the one
    // that stays.
    EXPECT_NEAR(decodeSound(mergedVideoPath()).amplitudeOf(990.0, 0.6, 1.4), kSecondTone.amplitude,
                0.03);
    // The second "started" comes after the first "success", which shows that the merges do not
    // overlap.
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{"started", "success", "started", "success"}));
}

}  // namespace
}  // namespace tracksew_test
