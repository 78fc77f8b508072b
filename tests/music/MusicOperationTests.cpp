// The music operation on generated clips: the picture comes through unchanged, the sound is the
// music alone — tiled from its start and cut at the picture's end — the result has its index
// first, the picture-only intermediate is left as FinalVideo.mp4, and every failure ends with an
// error and no half-written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

#include "MusicTestSupport.h"
#include "media/Asset.h"
#include "music/Catalogue.h"
#include "music/ResourceBundle.h"
#include "operations/MusicOperation.h"
#include "operations/WorkingFiles.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;
using namespace velora;
using fixtures::ClipSpec;
using musictest::Tone;

namespace {

constexpr double kClipToneHz = 440;

// What one run gave back, by its return value and by its completion. The strings and the error are
// optional so that "not given" can be told from an empty value.
struct Outcome {
    std::optional<std::string> mutableVideoURL;  // what startMusicOperation gave back
    std::optional<media::MediaError> error;
    std::optional<std::string> url;
    int completions = 0;
};

// Lines written to the operation's log, from whichever thread.
class CapturedLog {
  public:
    // The sink holds a pointer to this object, so the log must outlive every operation that was
    // given the sink.
    LogSink sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    // Returns a copy made under the lock, so a test can go through the lines while another thread
    // is still adding to them.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs to the end; also waits a moment after the completion to catch a second call.
Outcome runToEnd(const std::function<std::optional<std::string>(MusicCompletion)>& start) {
    // The state is held by shared pointers copied into the completion. A late second call may come
    // after this function has returned, and references to locals would then dangle.
    auto outcome = std::make_shared<Outcome>();
    auto done = std::make_shared<std::promise<void>>();
    auto mutex = std::make_shared<std::mutex>();
    std::optional<std::string> picture =
        start([outcome, done, mutex](const std::optional<media::MediaError>& error,
                                     const std::optional<std::string>& url) {
            std::lock_guard lock(*mutex);
            // Only the first call stores its values and fulfils the promise, because a second
            // set_value would throw. Later calls just raise the count, which the tests compare
            // with 1.
            if (++outcome->completions == 1) {
                outcome->error = error;
                outcome->url = url;
                done->set_value();
            }
        });
    // This wait has no time limit, so the function under test must call its completion at least
    // once for the run to go on.
    done->get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(*mutex);
    // The copy is taken under the lock since a further call could still be changing the count. The
    // returned path is added here and not in the completion, which may run before start has
    // returned.
    Outcome result = *outcome;
    result.mutableVideoURL = picture;
    return result;
}

Outcome putMusic(const std::string& clip, const std::string& music,
                 const MusicOperationOptions& options = {}) {
    return runToEnd([&](MusicCompletion completion) {
        return startMusicOperation(clip, music, std::move(completion), options);
    });
}

std::vector<media::AssetTrack> tracksOf(const std::string& path, media::MediaType type) {
    auto asset = media::Asset::open(path);
    // A file that cannot be opened gives an empty list, so a missing movie shows up as a track
    // count of 0, and at(0) on it throws.
    return asset ? asset->tracksWithMediaType(type) : std::vector<media::AssetTrack>{};
}

// Frames are the clip's own: the same indices at the same times.
void expectSamePicture(const std::string& result, const std::string& clip) {
    const auto expected = fixtures::readVideoFrames(clip);
    const auto frames = fixtures::readVideoFrames(result);
    // The sizes must match before the loop indexes both lists. A failed ASSERT leaves only this
    // helper; the calling test goes on with its next check.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].index, expected[i].index) << "frame " << i;
        EXPECT_NEAR(frames[i].seconds, expected[i].seconds, 1e-3) << "frame " << i;
    }
}

// No temporary file of an export is left in `folder`.
void expectNoPartialFiles(const std::string& folder) {
    // directory_iterator throws on a folder that isn't there, and a folder that was never made
    // holds no leftovers.
    if (!fs::exists(folder)) {
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos)
            << entry.path();
    }
}

class MusicOperationTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so each has its own scratch folder with the data
    // home inside it. Checks that an output file is absent depend on not seeing another test's
    // results.
    void SetUp() override { environment.set("XDG_DATA_HOME", scratch.file("data")); }

    // The channel count and the tone are overwritten whatever the caller passes, so that every
    // clip with sound carries the 440 Hz tone that must not be heard in a result. Other fields,
    // such as rotation or withAudio, stay as given.
    std::string makeClip(const std::string& name, ClipSpec spec = {}) {
        spec.channels = 1;
        spec.audioFrequencyHz = kClipToneHz;
        const std::string path = scratch.file(name);
        fixtures::makeClip(path, spec);
        return path;
    }
    std::string makeMusic(const std::string& name, const std::vector<Tone>& tones) {
        const std::string path = scratch.file(name);
        musictest::makeMusic(path, tones);
        return path;
    }

    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
};

struct LayoutCase {
    const char* name;
    std::vector<Tone> music;
};

}  // namespace

// With a 2 s picture, music of 0.7 s gives two whole copies (1.4 s) and the first 0.6 s of a
// third. Music of 1.0 s fits exactly twice, and music of 3.0 s is cut after 0.8 s of its second
// tone. Two tones per track make the position inside the loop audible, so a copy that starts at
// the wrong place is noticed.
TEST_F(MusicOperationTest, TheMusicIsTiledFromItsStartAndCutAtThePicturesEnd) {
    const LayoutCase cases[] = {
        {"shorter: whole copies, then part of one", {{1000, 0.4}, {1500, 0.3}}},
        {"an exact divisor: whole copies only", {{1000, 0.5}, {1500, 0.5}}},
        {"longer: cut at the end", {{1000, 1.2}, {1500, 1.8}}},
    };
    const std::string clip = makeClip("clip.mp4");  // 2 s, 30 fps, its own 440 Hz sound
    const double pictureSeconds =
        tracksOf(clip, media::MediaType::video).at(0).timeRange.end().seconds();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first six characters of the three names differ, so each case gets a music file of
        // its own.
        const std::string music = makeMusic(std::string(c.name).substr(0, 6) + ".m4a", c.music);
        // The loop length is read from the finished file and not added up from the tones, because
        // the encoded length need not equal their sum.
        const double musicSeconds = media::Asset::open(music)->duration().seconds();
        // From the second case on, both output paths already hold the movies of the case before,
        // so this also covers replacing existing files.
        const Outcome outcome = putMusic(clip, music);
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
        ASSERT_TRUE(outcome.url);
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(*outcome.url, workingfiles::newVideo());
        EXPECT_EQ(outcome.mutableVideoURL, workingfiles::finalVideo());

        // One picture track, one sound track, the index before the media.
        const auto pictures = tracksOf(*outcome.url, media::MediaType::video);
        const auto sounds = tracksOf(*outcome.url, media::MediaType::audio);
        ASSERT_EQ(pictures.size(), 1u);
        ASSERT_EQ(sounds.size(), 1u);
        const auto boxes = musictest::topLevelBoxes(*outcome.url);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        ASSERT_NE(moov, boxes.end());
        // In an MP4 file moov is the index and mdat the media. Both iterators point into the same
        // vector, so the smaller one is the box that comes first.
        EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
        expectSamePicture(*outcome.url, clip);

        // As long as the picture, never longer.
        EXPECT_NEAR(pictures[0].timeRange.end().seconds(), pictureSeconds, 1e-3);
        const fixtures::DecodedAudio sound = fixtures::readAudio(*outcome.url);
        const double end = fixtures::soundEndSeconds(sound);
        // The limits are uneven: for a picture of 2 s the sound may end between 1.97 s and 2.005
        // s, so stopping slightly early is tolerated far more than running over.
        EXPECT_LE(end, pictureSeconds + 0.005);
        EXPECT_GE(end, pictureSeconds - 0.03);

        // At every moment the music's own tone at that point of its loop, and nothing of the
        // clip's sound. 40 ms windows, kept 15 ms clear of each change of tone.
        const auto& samples = sound.samples[0];
        const int rate = sound.sampleRate;
        // Gives the frequency due at time t, or 0 within the margin of a change. With music of 0.7
        // s (1000 Hz for 0.4 s, then 1500 Hz), t = 1.15 falls at 0.45 in the loop and gives 1500;
        // t = 0.69 is less than 15 ms from the end of the loop and gives 0.
        auto toneAt = [&](double t, double margin) -> double {
            const double inMusic = std::fmod(t, musicSeconds);
            double start = 0;
            for (const Tone& tone : c.music) {
                if (inMusic >= start + margin && inMusic < start + tone.seconds - margin) {
                    return tone.frequencyHz;
                }
                start += tone.seconds;
            }
            return 0;  // near a change
        };
        int windows = 0;
        // Windows of 40 ms start every 20 ms, so neighbours overlap by half. The first and last 10
        // ms of the picture are left out.
        for (double t = 0.01; t + 0.04 < pictureSeconds - 0.01; t += 0.02) {
            const double expected = toneAt(t, 0.015);
            // Both ends must lie in the same tone. A window from 0.37 to 0.41 over a change at 0.4
            // starts in 1000 Hz but ends in the margin, so it is skipped. The shortest tone is 0.3
            // s, so equal ends cannot hide a change between them.
            if (expected == 0 || toneAt(t + 0.04, 0.015) != expected) {
                continue;
            }
            ++windows;
            // Sample 0 belongs to startSeconds and not necessarily to time zero, so the start is
            // taken off before turning seconds into an index.
            const auto begin = static_cast<size_t>((t - sound.startSeconds) * rate);
            const auto stop = begin + static_cast<size_t>(0.04 * rate);
            ASSERT_LE(stop, samples.size());
            const double other = expected == 1000 ? 1500 : 1000;
            // The expected tone has to be strong, the track's other tone weak and the clip's own
            // tone nearly absent. The last limit is the tightest, as the clip's sound should not
            // be mixed in at all.
            EXPECT_GT(musictest::toneLevel(samples, begin, stop, rate, expected), 0.3) << t;
            EXPECT_LT(musictest::toneLevel(samples, begin, stop, rate, other), 0.08) << t;
            EXPECT_LT(musictest::toneLevel(samples, begin, stop, rate, kClipToneHz), 0.02) << t;
        }
        // Without this count a loop that skipped every window would pass. There are just under a
        // hundred starting points, and those near a change drop out.
        EXPECT_GT(windows, 50);

        // The intermediate is the picture alone.
        const std::string intermediate = workingfiles::finalVideo();
        EXPECT_EQ(tracksOf(intermediate, media::MediaType::video).size(), 1u);
        EXPECT_TRUE(tracksOf(intermediate, media::MediaType::audio).empty());
        expectSamePicture(intermediate, clip);
        expectNoPartialFiles(documentsDirectory());
    }
}

TEST_F(MusicOperationTest, ARotatedClipKeepsItsOrientationInBothMovies) {
    ClipSpec spec;
    spec.rotationDegrees = 90;
    const std::string clip = makeClip("portrait.mp4", spec);
    const std::string music = makeMusic("music.m4a", {{1000, 0.8}});
    const Outcome outcome = putMusic(clip, music);
    ASSERT_TRUE(outcome.url);
    // The turn is read from the intermediate as well as from the result, so a failure shows in
    // which of the two movies it was lost.
    EXPECT_EQ(fixtures::readRotationDegrees(workingfiles::finalVideo()), 90);
    EXPECT_EQ(fixtures::readRotationDegrees(*outcome.url), 90);
}

TEST_F(MusicOperationTest, ASecondRunOnTheFirstResultCarriesOnlyTheSecondMusic) {
    const std::string clip = makeClip("clip.mp4");
    const Outcome first = putMusic(clip, makeMusic("first.m4a", {{1000, 0.7}}));
    ASSERT_TRUE(first.url);
    // The first result is now the clip being edited, and the second run's output path.
    const Outcome second = putMusic(*first.url, makeMusic("second.m4a", {{1500, 3.0}}));
    ASSERT_FALSE(second.error) << second.error->localizedDescription;
    // Input and output are the same path here, so the run must finish reading the old movie before
    // replacing it.
    ASSERT_EQ(second.url, workingfiles::newVideo());
    // The comparison is with the first clip, since the movie at first.url has been overwritten by
    // now.
    expectSamePicture(*second.url, clip);
    const fixtures::DecodedAudio sound = fixtures::readAudio(*second.url);
    const auto& samples = sound.samples[0];
    const auto window = static_cast<size_t>(0.05 * sound.sampleRate);
    // The windows begin half a window in and end more than one window before the last sample,
    // which keeps the edges of the sound out. The second music lasts 3 s against a picture of 2 s,
    // so no loop joint falls inside.
    for (size_t begin = window / 2; begin + 2 * window < samples.size(); begin += window) {
        EXPECT_GT(musictest::toneLevel(samples, begin, begin + window, sound.sampleRate, 1500),
                  0.3);
        EXPECT_LT(musictest::toneLevel(samples, begin, begin + window, sound.sampleRate, 1000),
                  0.02);
    }
}

TEST_F(MusicOperationTest, ACatalogueTrackGoesUnderAClip) {
    const std::optional<std::string> track =
        ResourceBundle::mainBundle().pathForResource("Morning Walk", kCatalogueTrackType);
    ASSERT_TRUE(track);
    const std::string clip = makeClip("clip.mp4");
    const Outcome outcome = putMusic(clip, *track);
    ASSERT_TRUE(outcome.url);
    const fixtures::DecodedAudio sound = fixtures::readAudio(*outcome.url);
    // A real track has no known tone to look for, so only its loudness and its end are checked.
    EXPECT_GT(fixtures::rmsLevel(sound.samples[0]), 0.02);
    EXPECT_NEAR(tracksOf(*outcome.url, media::MediaType::audio).at(0).timeRange.end().seconds(),
                2.0, 0.03);
}

TEST_F(MusicOperationTest, UnusableInputsAreRefusedBeforeAnythingIsWritten) {
    const std::string clip = makeClip("clip.mp4");
    const std::string music = makeMusic("music.m4a", {{1000, 1.0}});
    // The name says MP3 and the content is plain text, so a check of the file extension alone
    // would let it through.
    const std::string text = scratch.file("notes.mp3");
    // The unnamed stream is destroyed at the end of the statement, which closes the file with its
    // text written before anything reads it.
    std::ofstream(text) << "not a song";
    ClipSpec silent;
    silent.withAudio = false;
    const std::string pictureOnly = makeClip("silent.mp4", silent);
    ClipSpec sound;
    sound.withVideo = false;
    const std::string soundOnly = makeClip("sound.m4a", sound);

    struct Case {
        const char* name;
        std::string clip;
        std::string music;
    };
    const Case cases[] = {
        {"music file missing", clip, scratch.file("missing.mp3")},
        {"music file not a sound file", clip, text},
        {"music file without sound", clip, pictureOnly},
        {"clip missing", scratch.file("missing.mp4"), music},
        {"clip without a picture", soundOnly, music},
    };
    // The cases share one data folder. The absence checks hold for the later ones only because no
    // earlier case wrote a movie either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = putMusic(c.clip, c.music);
        ASSERT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.error->localizedDescription.empty());
        EXPECT_FALSE(outcome.url);
        // A refusal shows in both places: no picture path is returned, and the completion still
        // comes exactly once, with the error.
        EXPECT_FALSE(outcome.mutableVideoURL);
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_FALSE(fs::exists(workingfiles::finalVideo()));
        EXPECT_FALSE(fs::exists(workingfiles::newVideo()));
    }
}

TEST_F(MusicOperationTest, AFailedExportReportsItsErrorAndLeavesNoHalfWrittenFile) {
    const std::string clip = makeClip("clip.mp4");
    const std::string music = makeMusic("music.m4a", {{1000, 1.0}});
    CapturedLog log;
    MusicOperationOptions options;
    options.log = log.sink();

    // A folder where the intermediate goes: it cannot be removed, the export cannot replace it.
    fs::create_directories(workingfiles::finalVideo());
    // The file inside is the witness. Finding it after the run shows that the folder was left with
    // its contents, not emptied or replaced.
    std::ofstream(workingfiles::finalVideo() + "/keep") << "x";
    Outcome outcome = putMusic(clip, music, options);
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.url);
    EXPECT_TRUE(fs::exists(workingfiles::finalVideo() + "/keep"));
    EXPECT_FALSE(fs::exists(workingfiles::newVideo()));
    const std::vector<std::string> lines = log.lines();
    // The failed removal does not end the run: it is logged, the export is still tried, and its
    // failure makes the second line.
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // line is not compared, only printed on failure.
    EXPECT_EQ(lines[0].rfind("Couldn't remove existing destination file: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "failed " + outcome.error->localizedDescription);
    expectNoPartialFiles(documentsDirectory());

    // The same where the result goes: the intermediate is made, the result is not.
    fs::remove_all(workingfiles::finalVideo());
    fs::create_directories(workingfiles::newVideo());
    std::ofstream(workingfiles::newVideo() + "/keep") << "x";
    outcome = putMusic(clip, music, options);
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.url);
    EXPECT_TRUE(fs::exists(workingfiles::newVideo() + "/keep"));
    // The intermediate from the first export stays usable although the run as a whole failed.
    EXPECT_EQ(tracksOf(workingfiles::finalVideo(), media::MediaType::video).size(), 1u);
    // The log still holds the lines of the first run, so only the last one is looked at. It
    // reports the intermediate's export, which worked; the failure of the result reaches the
    // caller through the completion's error.
    EXPECT_EQ(log.lines().back(), "success");
    expectNoPartialFiles(documentsDirectory());
}

TEST_F(MusicOperationTest, AFailedMergeLeavesThePreviousResultAsItWas) {
    const std::string clip = makeClip("clip.mp4");
    const std::string music = makeMusic("music.m4a", {{1000, 1.0}});
    // This first run makes the result that the failing merge must not touch.
    ASSERT_TRUE(putMusic(clip, music).url);
    const auto sizeBefore = fs::file_size(workingfiles::newVideo());
    const auto timeBefore = fs::last_write_time(workingfiles::newVideo());

    ClipSpec sound;
    sound.withVideo = false;
    const std::string soundOnly = makeClip("sound.m4a", sound);
    // The merge is called directly because startMusicOperation refuses a clip without a picture
    // before getting that far. The lambda returns an empty path only to fit what runToEnd expects.
    const Outcome outcome = runToEnd([&](MusicCompletion completion) {
        mergeMusicWithVideo(soundOnly, music, std::move(completion));
        return std::optional<std::string>();
    });
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.url);
    // Size and write time together show that the file was not rewritten, even with equal content;
    // the frames then show that it still plays as before.
    EXPECT_EQ(fs::file_size(workingfiles::newVideo()), sizeBefore);
    EXPECT_EQ(fs::last_write_time(workingfiles::newVideo()), timeBefore);
    expectSamePicture(workingfiles::newVideo(), clip);
}

TEST_F(MusicOperationTest, RemovingAnExistingDestination) {
    CapturedLog log;
    const std::string file = scratch.file("old.mp4");
    std::ofstream(file) << "old";
    removeExistingDestination(file, log.sink());
    EXPECT_FALSE(fs::exists(file));
    // A destination that isn't there is the normal case for a first export, so it must leave no
    // line in the log.
    removeExistingDestination(scratch.file("never-there.mp4"), log.sink());
    EXPECT_TRUE(log.lines().empty());

    const std::string folder = scratch.file("folder.mp4");
    fs::create_directories(folder);
    // A folder is refused even when it is empty and its name looks like a movie's. The function
    // reports this through the log alone and returns normally.
    removeExistingDestination(folder, log.sink());
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Couldn't remove existing destination file: ", 0), 0u);
}
