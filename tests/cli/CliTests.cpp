/*
 * Runs the velora-cli program on small media made in a scratch folder and checks its status, its
 * two output streams and the files it leaves. A successful tool prints the path of its result, or
 * a JSON description with --json; a failing one gives a non-zero status and a single line on
 * standard error. Pictures read back from a result carry the index they had in the source clip, so
 * the tests can tell which ones were kept and in what order. Unless a spec says otherwise, a clip
 * lasts 2 seconds and has 60 pictures.
 */
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "support/CliRun.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"

namespace fs = std::filesystem;

namespace {

using velora::clitesting::CliRun;

class CliTest : public ::testing::Test {
  protected:
    // The arguments are one string, so callers put single quotes around paths to keep each a
    // single word. A path holding a single quote itself would break that.
    CliRun run(const std::string& arguments) {
        return velora::clitesting::runCli(VELORA_CLI, scratch, arguments);
    }
    std::string clip(const velora::fixtures::ClipSpec& spec, const std::string& name) {
        std::string path = scratch.file(name);
        velora::fixtures::makeClip(path, spec);
        return path;
    }
    // Every writing tool's words, before its -o, on a one-second clip (and a tone for music and
    // merge) made in the scratch folder.
    std::vector<std::string> everyToolOnAShortClip() {
        // One second keeps the tests that run the seven tools several times short, and the trim
        // from 0.2 to 0.8 still lies inside it. The tone keeps its default length and so outlasts
        // the movie.
        velora::fixtures::ClipSpec shortClip;
        shortClip.durationSeconds = 1.0;
        const std::string movie = clip(shortClip, "clip.mp4");
        velora::fixtures::ClipSpec tone;
        tone.withVideo = false;
        const std::string sound = clip(tone, "tone.m4a");
        return {
            "speed 0.5 '" + movie + "'",
            "reverse '" + movie + "'",
            "trim '" + movie + "' --start 0.2 --end 0.8",
            "filter Noir '" + movie + "'",
            "curve '" + movie + "' --preset slow-middle",
            "music '" + movie + "' --track '" + sound + "'",
            "merge '" + movie + "' '" + sound + "'",
        };
    }
    velora::fixtures::ScratchDir scratch;
};

}  // namespace

TEST_F(CliTest, ProbeDescribesTracksAsJson) {
    velora::fixtures::ClipSpec spec;
    spec.rotationDegrees = 90;
    CliRun result = run("probe '" + clip(spec, "clip.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    // The tolerance leaves room for sound being coded in whole blocks: an AAC frame of 1024
    // samples is about 0.023 seconds at 44100 Hz, so a track need not end exactly at 2 seconds.
    EXPECT_NEAR(json["duration"].get<double>(), 2.0, 0.05);
    ASSERT_EQ(json["tracks"].size(), 2u);
    EXPECT_EQ(json["tracks"][0]["type"], "video");
    EXPECT_EQ(json["tracks"][0]["codec"], "h264");
    EXPECT_EQ(json["tracks"][0]["rotation"], 90);
    EXPECT_EQ(json["tracks"][0]["width"], 160);
    EXPECT_NEAR(json["tracks"][0]["frameRate"].get<double>(), 30.0, 0.01);
    EXPECT_EQ(json["tracks"][1]["type"], "audio");
    EXPECT_EQ(json["tracks"][1]["channels"], 2);
    EXPECT_EQ(json["tracks"][1]["sampleRate"], 44100);
}

TEST_F(CliTest, SpeedWritesTheResultAndReportsItAsJson) {
    std::string output = scratch.file("slow.mp4");
    CliRun result = run("speed 0.5 '" + clip({}, "clip.mp4") + "' -o '" + output + "' --json");
    ASSERT_EQ(result.status, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["output"], output);
    // Half speed doubles the 2 seconds to 4. The same 60 pictures spread over 4 seconds give the
    // 15 a second expected below.
    EXPECT_NEAR(json["result"]["duration"].get<double>(), 4.0, 0.05);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_NEAR(json["result"]["tracks"][0]["frameRate"].get<double>(), 15.0, 0.5);
    // Smooth slow motion keeps the source's 30 pictures a second.
    result =
        run("speed 0.5 '" + scratch.file("clip.mp4") + "' --smooth -o '" + output + "' --json");
    ASSERT_EQ(result.status, 0) << result.err;
    json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["smooth"], true);
    EXPECT_NEAR(json["result"]["duration"].get<double>(), 4.0, 0.05);
    // 30 a second over 4 seconds is about 120 pictures, twice what the source has, so the rest
    // must have been made in between. This run also replaces the result of the first one, as both
    // write to the same output.
    EXPECT_NEAR(json["result"]["tracks"][0]["frameRate"].get<double>(), 30.0, 0.5);

    // Without -o the result goes to the speed working file, whose path is printed.
    result = run("speed 2 '" + scratch.file("clip.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, scratch.file("data") + "/Velora/Documents/SpeedVideo/SpeedVideo.m4v\n");
}

TEST_F(CliTest, BadInputGivesOneLineANonZeroStatusAndNoOutput) {
    // A clip that can be edited, so that the cases using it can fail only through the factor, the
    // output path or the command word.
    std::string good = clip({}, "clip.mp4");
    velora::fixtures::ClipSpec soundOnly;
    soundOnly.withVideo = false;
    std::string sound = clip(soundOnly, "sound.m4a");
    std::ofstream(scratch.file("text.mp4")) << "not a movie";
    std::string output = scratch.file("out.mp4");
    const std::pair<const char*, std::string> cases[] = {
        {"missing file", "speed 0.5 '" + scratch.file("missing.mp4") + "' -o '" + output + "'"},
        {"not a movie", "speed 0.5 '" + scratch.file("text.mp4") + "' -o '" + output + "'"},
        {"no picture track", "speed 0.5 '" + sound + "' -o '" + output + "'"},
        {"factor out of range", "speed 3 '" + good + "' -o '" + output + "'"},
        {"factor not a number", "speed fast '" + good + "' -o '" + output + "'"},
        {"unwritable output",
         "speed 0.5 '" + good + "' -o '" + scratch.file("no/such/folder/out.mp4") + "'"},
        {"unknown command", "spin '" + good + "'"},
        {"probe of a missing file", "probe '" + scratch.file("missing.mp4") + "'"},
    };
    for (const auto& [name, arguments] : cases) {
        SCOPED_TRACE(name);
        CliRun result = run(arguments);
        EXPECT_NE(result.status, 0);
        EXPECT_TRUE(result.out.empty()) << result.out;
        ASSERT_FALSE(result.err.empty());
        // The first line break must be the last character, which means exactly one line: for
        // "bad\n" both sides are 3. Text without a line break fails as well, and the check for
        // empty text above keeps size() - 1 from wrapping around.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(CliTest, ReverseAndMergeWriteWhereTheyAreTold) {
    std::string movie = clip({}, "clip.mp4");
    std::string reversed = scratch.file("reversed.mp4");
    CliRun result = run("reverse '" + movie + "' -o '" + reversed + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, reversed + "\n");
    auto frames = velora::fixtures::readVideoFrames(reversed);
    ASSERT_EQ(frames.size(), 60u);
    // The source's pictures run from 0 to 59, so a full reversal starts with 59 and ends with 0.
    EXPECT_EQ(frames.front().index, 59);
    EXPECT_EQ(frames.back().index, 0);

    velora::fixtures::ClipSpec tone;
    tone.withVideo = false;
    tone.channels = 1;
    tone.audioFrequencyHz = 660;
    tone.durationSeconds = 1.0;
    std::string sound = clip(tone, "tone.m4a");
    std::string merged = scratch.file("merged.mp4");
    // The options follow the sound's path after commas, inside the same quotes, so they stay part
    // of one argument. Starting at 1.5, the one-second tone ends at 2.5, past the movie's 2
    // seconds, and the length check below shows that it is not cut off there.
    result = run("merge '" + movie + "' '" + sound + ",start=1.5,volume=0.5' -o '" + merged + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    auto audio = velora::fixtures::readAudio(merged);
    EXPECT_NEAR(static_cast<double>(audio.samples[0].size()) / audio.sampleRate, 2.5, 0.05);

    // A movie without sound cannot take a mix: one line, no file.
    velora::fixtures::ClipSpec silent;
    silent.withAudio = false;
    std::string quiet = clip(silent, "quiet.mp4");
    std::string none = scratch.file("none.mp4");
    result = run("merge '" + quiet + "' '" + sound + "' -o '" + none + "'");
    EXPECT_NE(result.status, 0);
    // The whole of standard error is compared, prefix and line break included, so any change to
    // this wording has to be made here too.
    EXPECT_EQ(result.err, "velora-cli: Cannot found audio in video!\n");
    EXPECT_FALSE(fs::exists(none));
}

// Tracksew makes every merge's result under one name in a per-user folder: a merge told where to
// write works in a folder of its own, so that the result of another merge running meanwhile (at
// that name) is neither overwritten nor removed, and leaves nothing behind.
TEST_F(CliTest, AMergeWithAnOutputLeavesAnotherMergesResultAlone) {
    const fs::path temporary = scratch.file("tmp");
    // This must be the same folder and file name that Tracksew uses for its results. If the two
    // drifted apart, the planted file would lie where no merge goes, and the test would pass
    // without checking anything.
    const fs::path shared = temporary / ("tracksew-" + std::to_string(::getuid()));
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::owner_all);
    const fs::path others = shared / "merged-video.mp4";
    std::ofstream(others) << "another merge's result";
    velora::fixtures::ScopedEnvironment environment;
    // Set in the test's own environment before the run, for the command to inherit, so that its
    // temporary files land in the folder searched below.
    environment.set("TMPDIR", temporary.string());

    const std::string movie = clip({}, "clip.mp4");
    velora::fixtures::ClipSpec tone;
    tone.withVideo = false;
    const std::string sound = clip(tone, "tone.m4a");
    const std::string merged = scratch.file("merged.mp4");
    CliRun result = run("merge '" + movie + "' '" + sound + "' -o '" + merged + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, merged + "\n");
    EXPECT_FALSE(velora::fixtures::readAudio(merged).samples.empty());
    EXPECT_EQ(velora::clitesting::slurp(others.string()), "another merge's result");
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
        // Only regular files count as left behind; an empty folder would not fail the test. The
        // planted file is passed over here because its content has already been compared.
        if (entry.is_regular_file() && entry.path() != others) {
            left.push_back(entry.path());
        }
    }
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(left.empty()) << left.front();
}

// A bare output name is a file in the folder the command runs in, for every tool that writes.
TEST_F(CliTest, EveryToolWritesABareOutputNameIntoTheCurrentFolder) {
    velora::fixtures::ClipSpec shortClip;
    shortClip.durationSeconds = 1.0;
    clip(shortClip, "clip.mp4");
    velora::fixtures::ClipSpec tone;
    tone.withVideo = false;
    clip(tone, "tone.m4a");
    const std::vector<std::pair<std::string, std::string>> tools = {
        {"speed", "speed 0.5 clip.mp4"},
        {"reverse", "reverse clip.mp4"},
        {"trim", "trim clip.mp4 --start 0.2 --end 0.8"},
        {"filter", "filter Noir clip.mp4"},
        {"curve", "curve clip.mp4 --preset slow-middle"},
        {"music", "music clip.mp4 --track tone.m4a"},
        {"merge", "merge clip.mp4 tone.m4a"},
    };
    for (const auto& [tool, words] : tools) {
        // Each tool gets a name of its own, so a file written by one cannot satisfy the check for
        // the next.
        const std::string name = tool + "-result.m4v";
        // The last argument is the folder the command runs in. The bare input names resolve there
        // as well, which is why the clips are made in scratch and named without a path.
        CliRun result =
            velora::clitesting::runCli(VELORA_CLI, scratch, words + " -o " + name, scratch.path());
        EXPECT_EQ(result.status, 0) << tool << ": " << result.err;
        EXPECT_TRUE(fs::exists(scratch.file(name))) << tool;
    }
}

// A result's name that cannot be what it says is refused before any work, in one line saying
// what is wrong with it: a folder, or an extension asking for a kind of file velora-cli does not
// write (it would get an MPEG-4 movie under that name).
TEST_F(CliTest, EveryToolRefusesAFolderOrAnotherKindOfFileAsItsResult) {
    const std::vector<std::string> tools = everyToolOnAShortClip();
    const std::string folder = scratch.file("results");
    fs::create_directory(folder);
    // Pairs a result name with words the error must contain. The third is in capitals to show that
    // the extension's case does not matter, and gives only the start of the message, the rest
    // being covered by the second.
    const std::vector<std::pair<std::string, std::string>> names = {
        {folder, "\"" + folder + "\" is a folder: give the name of the file to write, such as \"" +
                     folder + "/result.mp4\"."},
        {folder + "/cut.avi",
         "names an AVI file, but velora-cli writes MPEG-4 and QuickTime "
         "movies only: end the name with .mp4, .m4v or .mov."},
        {folder + "/cut.MKV", "names a Matroska file"},
    };
    for (const std::string& words : tools) {
        for (const auto& [name, says] : names) {
            SCOPED_TRACE(words + " -o " + name);
            CliRun result = run(words + " -o '" + name + "'");
            EXPECT_NE(result.status, 0);
            EXPECT_NE(result.err.find(says), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
            // Checked after each run, so a temporary or half-written file would be caught together
            // with the tool that left it.
            EXPECT_TRUE(fs::is_empty(folder));
        }
    }
}

// A result may take a file name's every byte (255): its temporary name beside it is cut to fit.
TEST_F(CliTest, EveryToolWritesAResultWhoseNameTakesTheWholeLimit) {
    const std::vector<std::string> tools = everyToolOnAShortClip();
    // The length counts the extension: 251 letters and the 4 of ".mp4" make 255. At 240 the name
    // itself fits with 15 bytes to spare, but a temporary name adding more than that would not.
    for (const size_t length : {240, 255}) {
        const std::string output = scratch.file(std::string(length - 4, 'a') + ".mp4");
        for (const std::string& words : tools) {
            SCOPED_TRACE(words + " with a name of " + std::to_string(length) + " bytes");
            CliRun result = run(words + " -o '" + output + "'");
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(velora::fixtures::readVideoFrames(output).empty(), false);
            // Removed so that the next tool has to write the file itself; otherwise one that wrote
            // nothing could pass on the file of the tool before it.
            fs::remove(output);
        }
    }
}

// A project renders once from its clip; a project that cannot be read says why in one line.
TEST_F(CliTest, RenderWritesAProjectsEditsFromItsClip) {
    // The returned path is not needed, because the project names its source as a bare clip.mp4 in
    // the same folder.
    clip({}, "clip.mp4");
    const std::string project = scratch.file("stack.velora");
    std::ofstream(project) << R"({"velora": 1, "source": "clip.mp4", "edits": [)"
                           << R"({"trim": {"start": 0.5, "end": 1.5}}, {"speed": 2.0},)"
                           << R"( {"reverse": true}]})";
    const std::string output = scratch.file("stack.mp4");
    CliRun result = run("render '" + project + "' -o '" + output + "' --json");
    ASSERT_EQ(result.status, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["output"], output);
    EXPECT_EQ(json["edits"], 3);
    // The trim keeps 1 second, and double speed halves it to 0.5.
    EXPECT_NEAR(json["result"]["duration"].get<double>(), 0.5, 0.05);
    auto frames = velora::fixtures::readVideoFrames(output);
    // At 30 a second, 0.5 to 1.5 covers pictures 15 to 44, which is 30 of them. Double speed plays
    // them faster without dropping any, and the reversal puts 44 first and 15 last. Applying the
    // edits in another order would change these numbers: a trim made after the speed change would
    // cover other pictures.
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames.front().index, 44);
    EXPECT_EQ(frames.back().index, 15);

    // The JSON stops in the middle of a value, so the project fails on being read, before there is
    // a clip to open or a result to start.
    std::ofstream(scratch.file("broken.velora")) << R"({"velora": 1, "source": )";
    const std::string none = scratch.file("none.mp4");
    result = run("render '" + scratch.file("broken.velora") + "' -o '" + none + "'");
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_FALSE(fs::exists(none));
}
