// Every long operation keeps the cancel contract: cancelled as it starts or in the middle, it
// ends through its failure path and leaves nothing of the run behind (no result, no intermediate,
// no temporary file), and the next run works. A cancel after the end changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "media/Asset.h"
#include "operations/MusicOperation.h"
#include "operations/OptiTracksew.h"
#include "operations/ReverseClip.h"
#include "operations/RunningOperation.h"
#include "operations/SpeedChange.h"
#include "operations/TrimClip.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;
using namespace velora;

namespace {

// An empty output means the run failed. cancelledError stays false for the speed and filter rows,
// whose failure callbacks carry only an optional message.
struct Outcome {
    std::optional<std::string> output;
    bool cancelledError = false;  // the failure said it was cancelled (where errors are typed)
};

using Finish = std::function<void(Outcome)>;

struct Operation {
    const char* name;
    // Starts the operation on `clip` (and `music`), followed by `running`; `finish` runs once.
    void (*start)(const std::string& clip, const std::string& music,
                  std::shared_ptr<RunningOperation> running, Finish finish);
    // Whether it runs long enough to be caught in the middle (a smart cut of whole groups of
    // pictures is a copy of a few milliseconds).
    bool hasMiddle = true;
};

// The promise is shared because std::function needs a copyable target and a promise can only be
// moved. A second call would throw from set_value, so an operation must report its end just once.
Finish once(std::shared_ptr<std::promise<Outcome>> promise) {
    return [promise](Outcome outcome) { promise->set_value(std::move(outcome)); };
}

// Adapts the callbacks that give an error and a URL together. Both are passed on as they came, so
// a cancelled run that still delivered a URL would show up in the test.
void onMediaResult(const Finish& finish, const std::optional<media::MediaError>& error,
                   const std::optional<std::string>& url) {
    finish({url, error && error->code == media::MediaErrorCode::cancelled});
}

void startTrim(const std::string& clip, float start, float end, media::CutMethod method,
               std::shared_ptr<RunningOperation> running, Finish finish) {
    TrimOptions options;
    options.running = std::move(running);
    options.cutMethod = method;
    trimClip(
        media::Asset::open(clip), start, end,
        [finish](const std::optional<media::MediaError>& error,
                 const std::optional<std::string>& url) { onMediaResult(finish, error, url); },
        options);
}

const Operation operations[] = {
    {"Speed",
     [](const std::string& clip, const std::string&, std::shared_ptr<RunningOperation> running,
        Finish finish) {
         SpeedRenderOptions options;
         options.running = std::move(running);
         // Quarter speed stretches the three-second clip to about twelve seconds, which leaves a
         // long middle to cancel in.
         renderSpeedChange(
             clip, 0.25,
             [finish](const std::string& out) {
                 finish({out, false});
             },
             [finish](const std::optional<std::string>&) {
                 // The message is dropped here, so the outcome can say that the run failed but not
                 // that it was cancelled.
                 finish({std::nullopt, false});
             },
             options);
     }},
    {"SmoothSpeed",
     [](const std::string& clip, const std::string&, std::shared_ptr<RunningOperation> running,
        Finish finish) {
         SpeedRenderOptions options;
         options.smooth = true;
         options.running = std::move(running);
         renderSpeedChange(
             clip, 0.5,
             [finish](const std::string& out) {
                 finish({out, false});
             },
             [finish](const std::optional<std::string>&) {
                 finish({std::nullopt, false});
             },
             options);
     }},
    {"Filter",
     [](const std::string& clip, const std::string&, std::shared_ptr<RunningOperation> running,
        Finish finish) {
         FilterRenderOptions options;
         options.running = std::move(running);
         OptiTracksew::applyFilter(
             "CIPhotoEffectNoir", clip,
             [finish](const std::string& out) {
                 finish({out, false});
             },
             [finish](const std::optional<std::string>&) {
                 finish({std::nullopt, false});
             },
             options);
     }},
    {"Trim",
     [](const std::string& clip, const std::string&, std::shared_ptr<RunningOperation> running,
        Finish finish) {
         startTrim(clip, 0.0f, 3.0f, media::CutMethod::smartCut, std::move(running),
                   std::move(finish));
     },
     false},
    {"TrimReencoded",
     [](const std::string& clip, const std::string&, std::shared_ptr<RunningOperation> running,
        Finish finish) {
         startTrim(clip, 0.5f, 2.5f, media::CutMethod::reencode, std::move(running),
                   std::move(finish));
     }},
    {"Reverse",
     [](const std::string& clip, const std::string&, std::shared_ptr<RunningOperation> running,
        Finish finish) {
         ReverseClipOptions options;
         options.running = std::move(running);
         ReverseClipTask::start(
             clip,
             [finish](const std::optional<media::MediaError>& error,
                      const std::optional<std::string>& url) { onMediaResult(finish, error, url); },
             options);
     }},
    {"Music",
     [](const std::string& clip, const std::string& music,
        std::shared_ptr<RunningOperation> running, Finish finish) {
         MusicOperationOptions options;
         options.running = std::move(running);
         // This is the one row that uses the music input; the others leave that parameter unnamed.
         startMusicOperation(
             clip, music,
             [finish](const std::optional<media::MediaError>& error,
                      const std::optional<std::string>& url) { onMediaResult(finish, error, url); },
             options);
     }},
};

enum class CancelAt { start, middle };

class CancelTest : public testing::TestWithParam<Operation> {
  protected:
    static void SetUpTestSuite() {
        inputs = new fixtures::ScratchDir;
        fixtures::ClipSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.durationSeconds = 3.0;
        fixtures::makeClip(inputs->file("clip.mp4"), spec);
        fixtures::ClipSpec tone;
        tone.withVideo = false;
        // The music is shorter than the three-second clip it is paired with.
        tone.durationSeconds = 1.0;
        fixtures::makeClip(inputs->file("tone.m4a"), tone);
    }
    static void TearDownTestSuite() { delete inputs; }

    void SetUp() override {
        // Working files and the private temporary folder in this test's own folders.
        environment.set("XDG_DATA_HOME", scratch.file("data"));
        environment.set("TMPDIR", scratch.file("tmp"));
        // TMPDIR has to name an existing folder before an operation starts. The data folder is not
        // made here, and writtenFiles copes with its absence.
        fs::create_directories(scratch.file("tmp"));
    }

    // Every file the operations may have written, with its size.
    std::map<std::string, uintmax_t> writtenFiles() const {
        std::map<std::string, uintmax_t> files;
        for (const char* folder : {"data", "tmp"}) {
            std::error_code code;
            // With the error code, a folder that does not exist gives an empty range instead of an
            // exception, so it counts as holding no files.
            for (const auto& entry : fs::recursive_directory_iterator(scratch.file(folder), code)) {
                if (entry.is_regular_file()) {
                    files[entry.path().string()] = entry.file_size();
                }
            }
        }
        return files;
    }

    Outcome run(std::shared_ptr<RunningOperation> running, std::optional<CancelAt> cancelAt) {
        auto promise = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> ended = promise->get_future();
        // Cancelled as it starts: before its thread can run, however fast the work (a smart cut
        // of whole groups of pictures copies them in milliseconds, which a cancel made just
        // after the start would race on a busy machine).
        if (cancelAt == CancelAt::start) {
            running->cancel();
        }
        GetParam().start(inputs->file("clip.mp4"), inputs->file("tone.m4a"), running,
                         once(promise));
        if (cancelAt == CancelAt::middle) {
            // Spins rather than sleeps: a stream copy goes from a third to done in milliseconds.
            while (running->progress() < 0.3f &&
                   ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                std::this_thread::yield();
            }
            finishedBeforeTheCancel =
                ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            running->cancel();
        }
        return ended.get();
    }

    // Whether the last run cancelled in the middle had ended before the cancel came (a run
    // that the machine let finish first keeps its result, as the contract allows).
    bool finishedBeforeTheCancel = false;

    static fixtures::ScratchDir* inputs;
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

fixtures::ScratchDir* CancelTest::inputs = nullptr;

}  // namespace

TEST_P(CancelTest, ACancelledRunLeavesNothingAndTheNextRunWorks) {
    for (CancelAt at : {CancelAt::start, CancelAt::middle}) {
        if (at == CancelAt::middle && !GetParam().hasMiddle) {
            continue;
        }
        SCOPED_TRACE(at == CancelAt::start ? "cancelled at the start" : "cancelled in the middle");
        auto running = std::make_shared<RunningOperation>();
        Outcome outcome = run(running, at);
        for (int retry = 0; retry < 3 && finishedBeforeTheCancel; ++retry) {
            // What the finished run left (its result, a reversal's working files) goes first.
            for (const char* folder : {"data", "tmp"}) {
                fs::remove_all(scratch.file(folder));
            }
            fs::create_directories(scratch.file("tmp"));
            running = std::make_shared<RunningOperation>();
            outcome = run(running, at);
        }
        EXPECT_FALSE(outcome.output) << "a cancelled run gives no result: " << *outcome.output;
        const std::string name = GetParam().name;
        if (name.find("Speed") == std::string::npos && name != "Filter") {
            EXPECT_TRUE(outcome.cancelledError) << "the failure says it was cancelled";
        }
        EXPECT_TRUE(running->isCancelled());
        EXPECT_EQ(writtenFiles(), (std::map<std::string, uintmax_t>{}))
            << "nothing of the run is left behind";
    }

    auto running = std::make_shared<RunningOperation>();
    const Outcome finished = run(running, std::nullopt);
    ASSERT_TRUE(finished.output) << "the next run works";
    EXPECT_FALSE(fixtures::readVideoFrames(*finished.output).empty());
    EXPECT_FLOAT_EQ(running->progress(), 1.0f);
    const auto afterRun = writtenFiles();
    running->cancel();  // after the end: nothing changes
    EXPECT_EQ(writtenFiles(), afterRun);
    EXPECT_TRUE(fs::exists(*finished.output));
}

// The row's name becomes the last part of the test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Operations, CancelTest, testing::ValuesIn(operations),
                         [](const testing::TestParamInfo<Operation>& test) {
                             return std::string(test.param.name);
                         });

TEST(RunningOperationTest, ProgressSpansTheStagesAndACancelBetweenStagesReachesTheNext) {
    RunningOperation running;
    float first = 0.5f;
    int firstStops = 0;
    // A stage reports its own progress from 0 to 1, and the last two arguments place it within the
    // whole: 0.5 of a stage spanning 0 to 0.5 gives 0.25 overall.
    running.follow([&] { return first; }, [&] { ++firstStops; }, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(running.progress(), 0.25f);
    // setProgress takes a value for the whole operation, not for the current stage.
    running.setProgress(0.5f);
    EXPECT_FLOAT_EQ(running.progress(), 0.5f);
    first = 0.0f;  // a stage gone back does not move the whole back
    // The new stage alone would give 0, but the whole has already shown 0.5 and must hold it.
    running.follow([&] { return first; }, [&] { ++firstStops; }, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(running.progress(), 0.5f);

    running.cancel();
    // Both stages so far count into firstStops, so a count of one shows that following a new stage
    // replaces the old one and that the cancel stops just the current stage.
    EXPECT_EQ(firstStops, 1);
    int secondStops = 0;
    running.follow([] { return 0.0f; }, [&] { ++secondStops; }, 0.5f, 1.0f);
    EXPECT_EQ(secondStops, 1) << "a stage that starts after the cancel is cancelled at once";
    EXPECT_TRUE(running.isCancelled());
}
