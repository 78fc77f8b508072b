// The library's surface apart from merging: the error types, translations, the version
// symbols, the input record and the executors that carry outcomes.
#include <unordered_set>

#include "MergeFixtures.h"
#include "MergeTestSupport.h"

namespace tracksew_test {
namespace {

TEST(TracksewErrorTest, HasOneCaseWithRawValueAndCode10000InItsOwnDomain) {
    EXPECT_EQ(rawValue(TracksewError::notFoundAudioInVideo), 10000);
    EXPECT_EQ(tracksewErrorFromRawValue(10000), TracksewError::notFoundAudioInVideo);
    // The neighbours 9999 and 10001, zero and the negated code must all be turned down, so that
    // only the exact value maps to the error.
    for (int other : {0, 1, 9999, 10001, -10000}) {
        EXPECT_FALSE(tracksewErrorFromRawValue(other).has_value()) << other;
    }
    std::error_code code = TracksewError::notFoundAudioInVideo;
    EXPECT_EQ(code.value(), 10000);
    EXPECT_STREQ(code.category().name(), "TracksewError");
    EXPECT_EQ(code.message(), "Cannot found audio in video!");
    EXPECT_EQ(errorDescription(TracksewError::notFoundAudioInVideo),
              "Cannot found audio in video!");
    // Equal errors must hash alike, so the duplicate collapses into one entry.
    std::unordered_set<TracksewError> hashed{TracksewError::notFoundAudioInVideo,
                                             TracksewError::notFoundAudioInVideo};
    EXPECT_EQ(hashed.size(), 1u);
}

TEST(TracksewErrorTest, MergeErrorsAreDistinctFromEachOtherAndFromTheMovieError) {
    std::vector<std::error_code> codes{TracksewError::notFoundAudioInVideo};
    // Walks the merge errors by number from 1 up to exportCancelled. It relies on the values
    // having no gaps and on exportCancelled being the last; an error added after it would not be
    // checked.
    for (int value = 1; value <= static_cast<int>(TracksewMergeError::exportCancelled); ++value) {
        codes.push_back(static_cast<TracksewMergeError>(value));
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_FALSE(codes[i].message().empty());
        // Starting at i + 1 compares each pair once and no code with itself.
        for (size_t j = i + 1; j < codes.size(); ++j) {
            EXPECT_NE(codes[i], codes[j]);
            EXPECT_NE(codes[i].message(), codes[j].message());
        }
    }
    // Index 0 holds the movie error, so index 1 is the first merge error.
    EXPECT_STREQ(codes[1].category().name(), "TracksewMergeError");
}

TEST(TracksewErrorTest, DescriptionsGoThroughTheInstalledTranslatorAndFallBackToTheKey) {
    // The translator is shared by the whole process and stays installed until it is replaced. This
    // one knows a single key, which lets the test see both a translated text and the fallback.
    setTracksewTranslator([](const std::string& key) -> std::optional<std::string> {
        if (key == "Cannot found audio in video!") {
            return "Keine Tonspur im Video gefunden!";
        }
        return std::nullopt;
    });
    EXPECT_EQ(errorDescription(TracksewError::notFoundAudioInVideo),
              "Keine Tonspur im Video gefunden!");
    EXPECT_EQ(std::error_code(TracksewMergeError::exportCancelled).message(),
              "The merge was cancelled.");
    // An empty translator brings back the untranslated texts. Without this, later tests in the
    // same process would get the German one.
    setTracksewTranslator({});
    EXPECT_EQ(errorDescription(TracksewError::notFoundAudioInVideo),
              "Cannot found audio in video!");
}

TEST(TracksewVersionTest, ExportsVersionNumberOneAndAVersionString) {
    EXPECT_EQ(TracksewVersionNumber, 1.0);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the string open.
    EXPECT_EQ(std::string(TracksewVersionString).rfind("Tracksew 1.0", 0), 0u)
        << TracksewVersionString;
}

class TracksewAssetTest : public MergeTest {};

TEST_F(TracksewAssetTest, WithoutADurationTakesTheWholeFileAndKeepsAGivenOne) {
    writeToneFile(file("tone.wav"), Tone{660.0, 0.4}, 1.25);
    TracksewTime start = TracksewTime::fromSeconds(0.5);

    Tracksew::Asset whole(file("tone.wav"), 0.75f, start);
    EXPECT_EQ(whole.localURL, file("tone.wav"));
    EXPECT_EQ(whole.volume, 0.75f);
    EXPECT_EQ(whole.startTime.value, start.value);
    // The start time is not taken off the length: with a start of 0.5 s the duration is still the
    // file's full 1.25 s.
    EXPECT_NEAR(whole.duration.seconds(), 1.25, 1e-3);
    EXPECT_EQ(whole.timeRange().start.value, start.value);
    EXPECT_NEAR(whole.timeRange().duration.seconds(), 1.25, 1e-3);

    // Three quarters of a second, compared below by value and time scale to show that a given
    // duration is neither rescaled nor replaced by the file's length.
    Tracksew::Asset given(file("tone.wav"), 1.0f, start, TracksewTime(3, 4));
    EXPECT_EQ(given.duration.value, 3);
    EXPECT_EQ(given.duration.timeScale, 4);

    // An unreadable file does not make the constructor throw; the duration is left invalid.
    Tracksew::Asset missing(file("missing.wav"), 1.0f, start);
    EXPECT_FALSE(missing.duration.isValid());
}

// Outcomes go through the executor the Tracksew was made with, and only through it.
TEST_F(TracksewAssetTest, OutcomesArriveThroughTheGivenExecutor) {
    std::vector<TracksewTask> tasks;
    // This executor only stores the tasks, so the test decides when an outcome is delivered.
    Tracksew tracksew([&tasks](TracksewTask task) { tasks.push_back(std::move(task)); },
                      log_.sink());
    std::optional<TracksewResult> result;
    tracksew.merge(Tracksew::Asset(file("missing.mp4"), 1.0f, kTracksewTimeZero, kTracksewTimeZero),
                   {}, {}, [&result](TracksewResult outcome) { result = std::move(outcome); });
    // The failure has been handed over by the time merge returns, as one task, but the completion
    // has not been called. Running the task by hand is what delivers it.
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_FALSE(result.has_value());
    tasks.front()();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure().code, TracksewMergeError::movieUnreadable);
}

TEST(TracksewMainQueueTest, RunsTasksInOrderUntilAStopAndHandsThemToAnInstalledDispatcher) {
    std::vector<int> order;
    TracksewMainQueue::post([&order] { order.push_back(1); });
    TracksewMainQueue::executor()([&order] { order.push_back(2); });
    // The stop takes its place in the queue like a task: 1 and 2 were posted before it and run,
    // while 3 stays queued when run() returns.
    TracksewMainQueue::stop();
    TracksewMainQueue::post([&order] { order.push_back(3); });
    TracksewMainQueue::run();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    std::vector<TracksewTask> dispatched;
    TracksewMainQueue::setDispatcher(
        [&dispatched](TracksewTask task) { dispatched.push_back(std::move(task)); });
    // With a dispatcher installed the task goes there and not into the queue, where 3 is still
    // waiting.
    TracksewMainQueue::post([&order] { order.push_back(4); });
    // Later posts use the queue again, and the dispatcher no longer refers to the local vector.
    TracksewMainQueue::setDispatcher({});
    ASSERT_EQ(dispatched.size(), 1u);
    dispatched.front()();

    // The waiting 3 stands before this stop, so it runs now and the queue is left empty. Task 4
    // was called directly before that, hence the order 1, 2, 4, 3.
    TracksewMainQueue::stop();
    TracksewMainQueue::run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
}

}  // namespace
}  // namespace tracksew_test
