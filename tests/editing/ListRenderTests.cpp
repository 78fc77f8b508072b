// The edit list's render: the edits applied in order, progress over the whole, a cancel or a
// failure leaving nothing of the run, and a list refused before any work.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "editing/ListRender.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;
using namespace velora;
using namespace velora::editing;

namespace {

// What the render's callback received. The tests expect a url without an error after a success,
// and an error without a url after a cancel or a failure.
struct Outcome {
    std::optional<media::MediaError> error;
    std::optional<std::string> url;
};

// Starts the render; the future holds its outcome.
std::future<Outcome> startRender(const EditList& list, ListRenderOptions options) {
    // A promise cannot be copied, so the callback holds it through a shared pointer. That also
    // keeps it alive after this function has returned, when the render may still be running.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> outcome = promise->get_future();
    renderEditList(
        list,
        [promise](const std::optional<media::MediaError>& error,
                  const std::optional<std::string>& url) {
            // A promise takes one value, and a second call would throw, so this relies on the
            // render reporting its end once.
            promise->set_value({error, url});
        },
        std::move(options));
    return outcome;
}

// The running operation may be null, for a test that neither reads the progress nor cancels.
ListRenderOptions optionsFor(const std::string& output, std::shared_ptr<RunningOperation> running) {
    ListRenderOptions options;
    options.outputPath = output;
    options.running = std::move(running);
    return options;
}

// The render's own temporary files in the private temporary folder.
std::vector<std::string> renderLeftovers() {
    std::vector<std::string> found;
    std::error_code error;
    // With an error code given, a folder that cannot be opened yields no entries instead of an
    // exception, so the result is then an empty list.
    for (const auto& entry : fs::directory_iterator(privateTemporaryDirectory(), error)) {
        // True when the file name begins with "render-"; other files in the folder are not
        // counted.
        if (entry.path().filename().string().rfind("render-", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

class ListRenderTest : public ::testing::Test {
  protected:
    // Temporary files of this test's own, whatever other test processes run beside it.
    ListRenderTest() { environment.set("TMPDIR", scratch.file("")); }
    // The file name is fixed, so a test that called this twice would have both clips at the same
    // path.
    std::string clip(double seconds = 2.0) {
        fixtures::ClipSpec spec;
        spec.durationSeconds = seconds;
        std::string path = scratch.file("clip.mp4");
        fixtures::makeClip(path, spec);
        return path;
    }
    // Declared before the environment, so it is destroyed after it and the folder outlives the
    // setting that points to it.
    fixtures::ScratchDir scratch;
    fixtures::ScopedEnvironment environment;
};

}  // namespace

TEST_F(ListRenderTest, AppliesTheEditsInTheirOrder) {
    // The expected values follow from the order of the edits. Trimming 0.5 to 1.5 s keeps pictures
    // 15 to 44, and double speed then shows those 30 at 60 a second, so the last comes 29/60 s
    // after the first. Half speed then reverse shows all 60 at 15 a second, from 59 down to 0.
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        size_t frames;
        int firstIndex;
        int lastIndex;
        double lastSeconds;  // the last picture's time
    };
    // A 2 s clip of 60 pictures at 30 fps.
    const Case cases[] = {
        {"speed then reverse", {SpeedEdit{0.5, false}, ReverseEdit{}}, 60, 59, 0, 59 / 15.0},
        {"trim then speed", {TrimEdit{0.5, 1.5}, SpeedEdit{2.0, false}}, 30, 15, 44, 29 / 60.0},
        {"filter then trim", {FilterEdit{"Noir"}, TrimEdit{1.0, 2.0}}, 30, 30, 59, 29 / 30.0},
        {"nothing", {}, 60, 0, 59, 59 / 30.0},
    };
    const std::string source = clip();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to the same path, so from the second case on the render has to replace
        // an existing movie.
        const std::string output = scratch.file("out.mp4");
        auto running = std::make_shared<RunningOperation>();
        Outcome outcome = startRender({source, c.edits}, optionsFor(output, running)).get();
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
        ASSERT_EQ(outcome.url, output);
        // The progress covers the whole list, so it ends at 1 whether there are two edits or none.
        EXPECT_FLOAT_EQ(running->progress(), 1.0f);
        std::vector<fixtures::DecodedFrame> frames = fixtures::readVideoFrames(output);
        ASSERT_EQ(frames.size(), c.frames);
        EXPECT_EQ(frames.front().index, c.firstIndex);
        EXPECT_EQ(frames.back().index, c.lastIndex);
        // The time is measured from the first picture, so a small offset at the start of the movie
        // does not count.
        EXPECT_NEAR(frames.back().seconds - frames.front().seconds, c.lastSeconds, 0.005);
        // The movies made between the edits must be gone once the outcome is known.
        EXPECT_TRUE(renderLeftovers().empty());
    }
}

TEST_F(ListRenderTest, ACancelOrAFailureLeavesNothing) {
    const std::string source = clip(4.0);
    const std::vector<Edit> edits = {SpeedEdit{0.5, false}, FilterEdit{"Noir"}, ReverseEdit{}};
    const std::string output = scratch.file("out.mp4");

    // Cancelled in the middle of the second edit.
    auto running = std::make_shared<RunningOperation>();
    std::future<Outcome> cancelled = startRender({source, edits}, optionsFor(output, running));
    // Waits until the progress reaches 0.4. The check for a finished render ends the loop if the
    // render stops early, which would otherwise leave the test waiting for ever.
    while (running->progress() < 0.4f &&
           cancelled.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        std::this_thread::yield();
    }
    running->cancel();
    Outcome outcome = cancelled.get();
    // A cancel is reported as an error with its own code, and by the time the outcome arrives the
    // output and the temporary files must be gone.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, media::MediaErrorCode::cancelled);
    EXPECT_FALSE(outcome.url);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(renderLeftovers().empty());

    // A last edit that cannot be made: the earlier ones' movies go too.
    outcome = startRender({source, {SpeedEdit{2.0, false}, MusicEdit{scratch.file("none.mp3")}}},
                          optionsFor(output, nullptr))
                  .get();
    ASSERT_TRUE(outcome.error);
    // The message has to name the sound file, so that the user can tell which edit of the list
    // failed.
    EXPECT_NE(outcome.error->localizedDescription.find("none.mp3"), std::string::npos);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(renderLeftovers().empty());

    // The next run works.
    outcome = startRender({source, {SpeedEdit{2.0, false}}}, optionsFor(output, nullptr)).get();
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(ListRenderTest, AListWithoutClipIsRefusedAtOnce) {
    // Remembered to show that the refusal comes on the caller's own thread, before any work is
    // handed over.
    const std::thread::id caller = std::this_thread::get_id();
    bool called = false;
    renderEditList(
        {"", {SpeedEdit{0.5, false}}},
        [&](const std::optional<media::MediaError>& error, const std::optional<std::string>& url) {
            called = true;
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_TRUE(error);
            EXPECT_FALSE(url);
        },
        optionsFor(scratch.file("out.mp4"), nullptr));
    // Checked without waiting, because the callback must have run before renderEditList()
    // returned. That is also why it may capture these local variables by reference.
    EXPECT_TRUE(called);
}

// Without an output the movie goes where the last edit's tool puts its working file.
TEST_F(ListRenderTest, WithoutAnOutputTheLastToolsWorkingFileIsWritten) {
    // Set before the working file paths are asked for below, so the expected paths and the render
    // see the same data folder.
    environment.set("XDG_DATA_HOME", scratch.file("data"));
    const std::string source = clip(1.0);
    // The first two cases hold a trim and a speed edit in both orders, so the result shows that
    // the last edit decides. The times fit what comes before them: double speed leaves 0.5 s of
    // the 1 s clip, and the trim from 0.1 to 0.4 s lies inside it.
    const std::pair<std::vector<Edit>, std::string> cases[] = {
        {{TrimEdit{0.2, 0.8}, SpeedEdit{0.5, false}}, workingfiles::speedVideo()},
        {{SpeedEdit{2.0, false}, TrimEdit{0.1, 0.4}}, workingfiles::trimOutput()},
        {{SpeedEdit{2.0, false}, ReverseEdit{}}, workingfiles::newVideo()},
    };
    for (const auto& [edits, workingFile] : cases) {
        Outcome outcome = startRender({source, edits}, optionsFor("", nullptr)).get();
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
        EXPECT_EQ(outcome.url, workingFile);
        EXPECT_TRUE(fs::exists(workingFile));
    }
}
