// Merges that end without a result: each reaches the completion, through the executor, with
// its own error, and nothing is exported. Cancellation, during the export and while waiting.
#include <cmath>
#include <limits>

#include "MergeFixtures.h"
#include "MergeTestSupport.h"

namespace tracksew_test {
namespace {

TracksewTime seconds(double value) {
    return TracksewTime::fromSeconds(value);
}

// Adds three one-second inputs to the base fixture: a movie with a 440 Hz tone, a movie without
// sound and a plain sound file. The refusals are made by combining these with missing names, bad
// ranges and bad volumes.
class MergeFailureTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        writeMovie(file("movie.mp4"), 1.0, Tone{440.0, 0.4});
        writeMovie(file("silent.mp4"), 1.0, std::nullopt);
        writeToneFile(file("tone.wav"), Tone{660.0, 0.4}, 1.0);
    }

    // Files left in Tracksew's temporary folder: the result and any half-written file.
    std::vector<std::filesystem::path> filesInTemporaryFolder() const {
        std::vector<std::filesystem::path> found;
        if (std::filesystem::exists(mergedVideoPath().parent_path())) {
            for (const auto& entry :
                 std::filesystem::directory_iterator(mergedVideoPath().parent_path())) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

// One merge that must fail. The movie is always asked for one second from `movieStartSeconds`, and
// each sound for one second at its own start.
struct RefusedCase {
    const char* name;
    const char* movie;
    double movieStartSeconds;
    std::vector<std::pair<const char*, double>> sounds;  // file, start in seconds
    float soundVolume;
    std::error_code expected;
};

// Runs the cases one after another through the same log and temporary folder, so the two checks
// after the loop cover them all at once.
TEST_F(MergeFailureTest, EachRefusedMergeReachesTheCompletionWithItsOwnError) {
    // Each case has one thing wrong, except the first, whose valid sound shows that added sounds
    // do not make up for a movie without its own. The range case asks for seconds 5 to 6 of a file
    // one second long.
    const std::vector<RefusedCase> cases = {
        {"movie without sound, even with sounds to add",
         "silent.mp4",
         0.0,
         {{"tone.wav", 0.0}},
         1.0f,
         TracksewError::notFoundAudioInVideo},
        {"movie file missing", "missing.mp4", 0.0, {}, 1.0f, TracksewMergeError::movieUnreadable},
        {"sound file missing",
         "movie.mp4",
         0.0,
         {{"missing.wav", 0.0}},
         1.0f,
         TracksewMergeError::audioUnreadable},
        {"sound file without sound",
         "movie.mp4",
         0.0,
         {{"silent.mp4", 0.0}},
         1.0f,
         TracksewMergeError::audioWithoutSound},
        {"movie without picture",
         "tone.wav",
         0.0,
         {},
         1.0f,
         TracksewMergeError::movieWithoutPicture},
        {"sound placed before the start",
         "movie.mp4",
         0.0,
         {{"tone.wav", -1.0}},
         1.0f,
         TracksewMergeError::insertionFailed},
        {"movie range past the file's end",
         "movie.mp4",
         5.0,
         {},
         1.0f,
         TracksewMergeError::insertionFailed},
        {"volume not a number",
         "movie.mp4",
         0.0,
         {{"tone.wav", 0.0}},
         std::numeric_limits<float>::quiet_NaN(),
         TracksewMergeError::invalidVolume},
        {"negative volume",
         "movie.mp4",
         0.0,
         {{"tone.wav", 0.0}},
         -0.5f,
         TracksewMergeError::invalidVolume},
    };
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.name);
        // The name is joined to the test's folder whether or not the file exists; a missing one is
        // expected to be reported by the merge, not here.
        Tracksew::Asset movie(file(refused.movie), 1.0f, seconds(refused.movieStartSeconds),
                              seconds(1.0));
        std::vector<Tracksew::Asset> sounds;
        for (const auto& [name, startSeconds] : refused.sounds) {
            sounds.emplace_back(file(name), refused.soundVolume, seconds(startSeconds),
                                seconds(1.0));
        }
        std::optional<TracksewResult> result;
        Tracksew tracksew(TracksewMainQueue::executor(), log_.sink());
        tracksew.merge(movie, sounds, {}, [&result](TracksewResult outcome) {
            result = std::move(outcome);
            // Makes the run() below return. A merge that never called its completion would leave
            // the test waiting there.
            TracksewMainQueue::stop();
        });
        // Nothing has run the main queue yet, so a result at this point would mean that the
        // executor had been bypassed.
        EXPECT_FALSE(result.has_value()) << "the completion ran inside merge()";
        TracksewMainQueue::run();

        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->isSuccess());
        EXPECT_EQ(result->failure().code, refused.expected);
        // Only the presence of a description is checked here; the exact wording is tested for the
        // movie without sound in the next test.
        EXPECT_FALSE(result->failure().localizedDescription.empty());
    }
    // No case got as far as an export, so the refusals all come before that step.
    EXPECT_EQ(log_.count("started"), 0u);
    EXPECT_TRUE(filesInTemporaryFolder().empty());
}

TEST_F(MergeFailureTest, AMovieWithoutSoundIsReportedWithCode10000InTheTracksewErrorDomain) {
    // No duration is given for either asset here, unlike in the cases above.
    MergeOutcome outcome = mergeToEnd(Tracksew::Asset(file("silent.mp4"), 1.0f, seconds(0.0)),
                                      {Tracksew::Asset(file("tone.wav"), 1.0f, seconds(0.0))});

    ASSERT_TRUE(outcome.result.has_value() && !outcome.result->isSuccess());
    const TracksewFailure& failure = outcome.result->failure();
    // The number, the domain and the text are all compared literally, so a change to any of them,
    // even to the wording of the message, fails here.
    EXPECT_EQ(failure.code.value(), 10000);
    EXPECT_EQ(failure.domain(), "TracksewError");
    EXPECT_EQ(failure.localizedDescription, "Cannot found audio in video!");
    // A refused merge reports no progress, not even the 0.0 with which an export begins.
    EXPECT_TRUE(outcome.progress.empty());
}

// The second merge, waiting behind the first, is cancelled from its first progress report, as
// its export starts; its completion comes through the executor that runs tasks at once.
TEST_F(MergeFailureTest, AMergeCancelledAsItsExportStartsEndsCancelledAndWritesNothing) {
    Tracksew::Asset movie(file("movie.mp4"), 1.0f, seconds(0.0));
    Tracksew onMainQueue(TracksewMainQueue::executor(), log_.sink());
    // Runs each task on the spot, without the main queue, so the cancel() below takes effect
    // inside the progress report itself and not some turns later.
    Tracksew atOnce([](TracksewTask task) { task(); }, log_.sink());
    std::optional<TracksewResult> firstResult;
    std::optional<TracksewResult> secondResult;
    std::vector<float> secondProgress;

    onMainQueue.merge(movie, {}, {},
                      [&firstResult](TracksewResult outcome) { firstResult = std::move(outcome); });
    // Declared before the merge because the progress callback captures it by reference. The second
    // merge waits behind the first, so the handle is assigned by the time the callback uses it.
    Tracksew::MergeHandle second;
    second = atOnce.merge(
        movie, {Tracksew::Asset(file("tone.wav"), 1.0f, seconds(0.2))},
        [&](float fractionDone) {
            secondProgress.push_back(fractionDone);
            second.cancel();
        },
        [&secondResult](TracksewResult outcome) {
            secondResult = std::move(outcome);
            // Only the second completion stops the queue: merges run in turn, so by then the first
            // one has ended too.
            TracksewMainQueue::stop();
        });
    TracksewMainQueue::run();

    ASSERT_TRUE(firstResult.has_value());
    EXPECT_TRUE(firstResult->isSuccess());
    ASSERT_TRUE(secondResult.has_value() && !secondResult->isSuccess());
    EXPECT_EQ(secondResult->failure().code, TracksewMergeError::exportCancelled);
    // A single report of 0.0 shows that the export was stopped at its very start and that nothing
    // was reported after the cancel.
    EXPECT_EQ(secondProgress, std::vector<float>{0.0f});
    // The order also proves the queueing across two separate Tracksew objects: the second starts
    // only after the first has succeeded.
    EXPECT_EQ(log_.lines(),
              (std::vector<std::string>{"started", "success", "started", "cancelled"}));
    // The second merge removed the first one's movie before it began and wrote nothing itself.
    EXPECT_TRUE(filesInTemporaryFolder().empty());
    second.cancel();  // after the end: nothing to do
}

TEST_F(MergeFailureTest, AMergeCancelledWhileWaitingForItsTurnNeverExports) {
    std::vector<TracksewResult> results;
    // Each merge gets its own copy of this callback, but the copies share `results`, so the second
    // outcome to arrive stops the queue, whichever merge it belongs to.
    auto collect = [&results](TracksewResult outcome) {
        results.push_back(std::move(outcome));
        if (results.size() == 2) {
            TracksewMainQueue::stop();
        }
    };
    Tracksew tracksew(TracksewMainQueue::executor(), log_.sink());
    Tracksew::Asset movie(file("movie.mp4"), 1.0f, seconds(0.0));
    tracksew.merge(movie, {}, {}, collect);
    // Cancelled through the returned handle at once, before the main queue has run and while the
    // first merge is still ahead of it.
    tracksew.merge(movie, {Tracksew::Asset(file("tone.wav"), 1.0f, seconds(0.0))}, {}, collect)
        .cancel();
    TracksewMainQueue::run();

    ASSERT_EQ(results.size(), 2u);
    // Cancelling one merge must not touch the other made by the same object.
    EXPECT_TRUE(results[0].isSuccess());
    ASSERT_FALSE(results[1].isSuccess());
    EXPECT_EQ(results[1].failure().code, TracksewMergeError::exportCancelled);
    // There is no second "started", unlike in the test above: this merge was cancelled before its
    // turn came, so only its end is logged.
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{"started", "success", "cancelled"}));
    // The first merge's movie is still there, since the cancelled one never reached the step that
    // removes the earlier result.
    EXPECT_EQ(filesInTemporaryFolder(), std::vector<std::filesystem::path>{mergedVideoPath()});
}

}  // namespace
}  // namespace tracksew_test
