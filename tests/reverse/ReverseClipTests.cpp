// The reverse tool's whole run: which working file becomes the clip, in which container, with
// which tracks; pictures and sound backwards; twice forwards again; failures that leave
// nothing half-written and the clip itself untouched.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "media/Asset.h"
#include "operations/AVUtilities.h"
#include "operations/WorkingFiles.h"
#include "tests/reverse/ReverseTesting.h"
#include "tests/reverse/SoundChecks.h"

namespace velora::testing {
namespace {
using media::MediaType;

constexpr int kFrames = 36;

ClipSpec clipWith(SoundKind sound) {
    ClipSpec clip;
    clip.frameTimes = evenFrameTimes(kFrames, 30);
    clip.keyFrameInterval = 12;
    clip.sound = sound;
    return clip;
}

// Expects `path` to show the clip's pictures, forwards or backwards, at the clip's times.
void expectPictures(const std::string& path, Direction direction) {
    std::shared_ptr<const media::Asset> asset = media::Asset::open(path);
    ASSERT_TRUE(asset);
    std::vector<media::AssetTrack> pictures = asset->tracksWithMediaType(MediaType::video);
    ASSERT_EQ(pictures.size(), 1u);
    // The last picture shows for its whole time: the track is as long as the clip's.
    EXPECT_NEAR(pictures[0].timeRange.duration.seconds(), kFrames / 30.0, 1e-4);
    std::vector<ShownFrame> frames = readFrames(path, pictures[0].streamIndex);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        EXPECT_NEAR(frames[static_cast<size_t>(k)].seconds, k / 30.0, 1e-4) << "frame " << k;
        EXPECT_EQ(frames[static_cast<size_t>(k)].mark.index,
                  direction == Direction::forwards ? k : kFrames - 1 - k)
            << "frame " << k;
    }
}

void expectNoPartialFiles(const std::vector<std::string>& files) {
    for (const std::string& name : files) {
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        EXPECT_EQ(name.find(".velora-spill"), std::string::npos) << name;
    }
}

struct ChainCase {
    const char* name;
    SoundKind sound;
};

void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.name;
}

class ReverseChainTest : public ReverseTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ReverseChainTest, ResultFileContainerAndTracks) {
    const ChainCase& c = GetParam();
    std::string clip = makeClip("clip.mov", clipWith(c.sound));
    ReverseRun run = reverseClip(clip);
    ASSERT_FALSE(run.error) << run.error->localizedDescription;
    ASSERT_TRUE(run.url);
    expectPictures(*run.url, Direction::backwards);
    std::shared_ptr<const media::Asset> result = media::Asset::open(*run.url);
    ASSERT_TRUE(result);
    std::vector<media::AssetTrack> sounds = result->tracksWithMediaType(MediaType::audio);

    if (c.sound == SoundKind::none) {
        // The reversed picture itself: a QuickTime movie under an .mp4 name, in the private
        // temporary folder, without sound.
        EXPECT_EQ(*run.url, workingfiles::reversedPicture());
        EXPECT_EQ(std::filesystem::path(*run.url).filename(), "outputvideo.mp4");
        EXPECT_EQ(fileBrand(*run.url), "qt  ");
        EXPECT_TRUE(sounds.empty());
    } else {
        EXPECT_EQ(*run.url, documentsDirectory() + "/newVideo.mp4");
        EXPECT_NE(fileBrand(*run.url), "qt  ");  // MPEG-4
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].codecName, "aac");
        EXPECT_EQ(sounds[0].channelCount, 2);
        EXPECT_EQ(sounds[0].sampleRate, 48000);
        int rate = 0;
        std::vector<std::vector<float>> sound = readSound(*run.url, &rate);
        expectChirp(sound, rate, Direction::backwards);
        // The working files go with the run: only the result stays.
        for (const std::string& made :
             {workingfiles::extractedSound(), workingfiles::reversedSound(),
              workingfiles::reversedPicture()}) {
            EXPECT_FALSE(std::filesystem::exists(made)) << made;
        }
        // Copied as it is, the sound ends at the end of its last AAC frame (1024 samples).
        EXPECT_NEAR(static_cast<double>(sound[0].size()),
                    static_cast<double>(run.statistics.soundFrames), 1024);
    }
    EXPECT_EQ(run.statistics.frames, kFrames);
    expectNoPartialFiles(filesLeft());
}

TEST_P(ReverseChainTest, ReversingTheResultAgainGivesTheClipBack) {
    const ChainCase& c = GetParam();
    std::string clip = makeClip("clip.mov", clipWith(c.sound));
    ReverseRun once = reverseClip(clip);
    ASSERT_TRUE(once.url);
    // The second run reads the very working file it replaces.
    ReverseRun twice = reverseClip(*once.url);
    ASSERT_FALSE(twice.error) << twice.error->localizedDescription;
    ASSERT_EQ(twice.url, once.url);
    expectPictures(*twice.url, Direction::forwards);
    if (c.sound != SoundKind::none) {
        int rate = 0;
        std::vector<std::vector<float>> sound = readSound(*twice.url, &rate);
        expectChirp(sound, rate, Direction::forwards);
    }
    expectNoPartialFiles(filesLeft());
}

// PCM sound, as some cameras record it, cannot go into an M4A file as it is: it is reversed
// straight from the clip.
INSTANTIATE_TEST_SUITE_P(Clips, ReverseChainTest,
                         ::testing::Values(ChainCase{"without_sound", SoundKind::none},
                                           ChainCase{"with_aac_sound", SoundKind::aac},
                                           ChainCase{"with_pcm_sound", SoundKind::pcm}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct FailureCase {
    const char* name;
    media::MediaErrorCode code;
    const char* logLine;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ReverseFailureTest : public ReverseTest, public ::testing::WithParamInterface<FailureCase> {
  protected:
    std::string makeInput(const std::string& name) {
        std::string path = root_ + "/input";
        if (name == "not_a_movie") {
            std::ofstream(path) << "this is not a movie\n";
        } else if (name == "sound_only") {
            ClipSpec sound;
            sound.pictureTracks = 0;
            sound.sound = SoundKind::aac;
            sound.soundSeconds = 1;
            sound.container = "ipod";
            path = makeClip("sound.m4a", sound);
        }
        return path;
    }
};

TEST_P(ReverseFailureTest, ReportsTheFailureAndWritesNothing) {
    const FailureCase& c = GetParam();
    ReverseRun run = reverseClip(makeInput(c.name));
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code, c.code);
    EXPECT_FALSE(run.error->localizedDescription.empty());
    EXPECT_FALSE(run.url);
    EXPECT_NE(std::find(run.log.begin(), run.log.end(), c.logLine), run.log.end());
    EXPECT_TRUE(filesLeft().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReverseFailureTest,
    ::testing::Values(
        FailureCase{"missing", media::MediaErrorCode::fileNotFound, kReaderFailureLogLine},
        FailureCase{"not_a_movie", media::MediaErrorCode::unreadableFile, kReaderFailureLogLine},
        FailureCase{"sound_only", media::MediaErrorCode::noSuchTrack, kNoPictureTrackLogLine}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Files this process writes may not grow past `bytes` while it lives: a full disk, as far as
// the writers can tell.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a killed process
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    rlimit saved_{};
};

struct DiskCase {
    const char* name;
    SoundKind sound;
    size_t budgetBytes;   // 0: the default
    const char* stopsAt;  // what the message says
};

void PrintTo(const DiskCase& c, std::ostream* out) {
    *out << c.name;
}

class ReverseDiskFullTest : public ReverseTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(ReverseDiskFullTest, FailsCleanlyAndLeavesTheClipAsItWas) {
    const DiskCase& c = GetParam();
    ClipSpec spec = clipWith(c.sound);
    spec.keyFrameInterval = kFrames;
    std::string clip = makeClip("clip.mov", spec);
    // Reversed once with room to spare: that result becomes the clip reversed again.
    ReverseRun first = reverseClip(clip);
    ASSERT_TRUE(first.url);
    ReverseClipOptions options;
    if (c.budgetBytes > 0) {
        options.settings.frameMemoryBudgetBytes = c.budgetBytes;
    }
    ReverseRun run;
    {
        FileSizeLimit full(512);
        run = reverseClip(*first.url, options);
    }
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code, media::MediaErrorCode::writeFailed)
        << run.error->localizedDescription;
    EXPECT_NE(run.error->localizedDescription.find(c.stopsAt), std::string::npos)
        << run.error->localizedDescription;
    EXPECT_FALSE(run.url);
    expectNoPartialFiles(filesLeft());
    // Nor any intermediate the failed run got to write.
    for (const std::string& made : {workingfiles::extractedSound(), workingfiles::reversedSound(),
                                    workingfiles::reversedPicture()}) {
        if (made != *first.url) {
            EXPECT_FALSE(std::filesystem::exists(made)) << made;
        }
    }
    expectPictures(*first.url, Direction::backwards);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ReverseDiskFullTest,
    ::testing::Values(DiskCase{"picture", SoundKind::none, 0, "could not be written"},
                      DiskCase{"spilled_picture", SoundKind::none, 64 * 1024, ".velora-spill"},
                      DiskCase{"picture_and_sound", SoundKind::aac, 0, "could not be written"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace velora::testing
