// Files whose headers declare a track days long over a second of data (or whose last picture
// claims to last hours): probing says how long the
// data is, and no tool works or writes past a few times that.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>

#include "CliProcess.h"
#include "FootageClips.h"
#include "LyingLengths.h"
#include "Mp4Rewrites.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using namespace velora::footage;

namespace {

// About 4.3 days (373208 / 86400 s) against clips that hold one second, so a tool that believes
// the header overshoots every bound below by far.
constexpr double kDaysSeconds = 373208;  // what a damaged AVI's MP3 header said

// `name` picks the container by its extension, `codecs` is spliced into the ffmpeg command, and
// `lie` rewrites the finished file in place.
struct LyingFile {
    const char* name;
    const char* codecs;
    void (*lie)(const std::string& path, double seconds);
};

class DeclaredLengthTest : public ::testing::TestWithParam<LyingFile> {
  protected:
    // The tool's data folder lies in the scratch folder, so runs do not touch the user's own. A
    // run past 60 seconds shows as `timedOut`.
    velora::hostile::CliOutcome run(const std::vector<std::string>& arguments) {
        const std::string data = scratch.file("data");
        velora::hostile::CliCall call{arguments, {{"XDG_DATA_HOME", data}}, scratch.path()};
        return velora::hostile::runBounded(VELORA_CLI, call, std::chrono::seconds(60));
    }
    velora::fixtures::ScratchDir scratch;
};

TEST_P(DeclaredLengthTest, ToolsKeepToTheMediaThatIsThere) {
    const std::string clip = scratch.file(GetParam().name);
    runCommand(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=1 "
        "-f lavfi -i sine=frequency=440:duration=1 " +
        std::string(GetParam().codecs) + " '" + clip + "'");
    // The lie has to follow the encoding: ffmpeg first writes a sound file with true lengths, then
    // only the declared length is changed.
    GetParam().lie(clip, kDaysSeconds);

    const auto probe = run({"probe", clip});
    ASSERT_EQ(probe.exitStatus, 0) << probe.err;
    EXPECT_LT(nlohmann::json::parse(probe.out)["duration"].get<double>(), 1.5);

    // Three seconds of music over a one-second clip: a result that followed the music would break
    // the 1.5 s bound.
    const std::string sound = scratch.file("tone.mp3");
    runCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=660:duration=3 '" + sound +
               "'");
    // Each tool goes with the longest result its media can fill: half speed turns 1 s into 2 s,
    // while the trim to 9999 has just 0.8 s left after its start.
    const std::vector<std::pair<std::vector<std::string>, double>> tools = {
        {{"speed", "0.5", clip}, 2.0},
        {{"filter", "Noir", clip}, 1.0},
        {{"reverse", clip}, 1.0},
        {{"music", clip, "--track", sound}, 1.0},
        {{"trim", clip, "--start", "0.2", "--end", "9999"}, 1.0}};
    for (const auto& [arguments, seconds] : tools) {
        SCOPED_TRACE(arguments.front());
        std::vector<std::string> words = arguments;
        const std::string output = scratch.file(words.front() + "-result.mp4");
        words.insert(words.end(), {"-o", output});
        const auto result = run(words);
        ASSERT_FALSE(result.timedOut);
        if (result.exitStatus != 0) {
            // A refusal is one clear line.
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            continue;
        }
        // Samples of one channel over the rate give the sound's real length, whatever the header
        // declares.
        const auto heard = velora::fixtures::readAudio(output);
        const double soundSeconds =
            static_cast<double>(heard.samples.at(0).size()) / heard.sampleRate;
        EXPECT_LT(soundSeconds, seconds + 0.5);
        const auto pictures = velora::fixtures::readVideoFrames(output);
        ASSERT_FALSE(pictures.empty());
        // This is when the last picture starts, so a last picture that claims hours passes here;
        // the container's duration below catches it.
        EXPECT_LT(pictures.back().seconds, seconds + 0.5);
        EXPECT_LT(std::stod(runCommand("ffprobe -v error -show_entries format=duration -of "
                                       "csv=p=0 '" +
                                       output + "'")),
                  seconds + 0.5);
        // 2 MiB, which catches padding that the lengths alone might not show.
        EXPECT_LT(fs::file_size(output), 2u << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeclaredLengthTest,
    ::testing::Values(
        LyingFile{"mp3-days.avi", "-c:v mpeg4 -c:a libmp3lame", declareAviSoundSeconds},
        LyingFile{"segment-days.mkv", "-c:v libx264 -c:a aac", declareMatroskaSeconds},
        // An interrupted recorder's last picture.
        LyingFile{"last-picture-hours.mp4", "-c:v libx264 -c:a aac", claimMp4LastSampleSeconds}),
    [](const ::testing::TestParamInfo<LyingFile>& param) {
        // GoogleTest takes only letters, digits and underscores in these names: "mp3-days.avi"
        // becomes "mp3_days_avi".
        std::string name = param.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
