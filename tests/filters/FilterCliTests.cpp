/*
 * Drives the built command-line program through a shell and checks what a user would see: exit
 * status, both output streams and the files left behind. Each test passes an argument list to the
 * fixture, which quotes it, runs it and reads the captured streams back from its scratch folder.
 * The source clip, the captures and the data folder all lie in that folder, so one test's files
 * don't reach another's checks.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RgbaFrames.h"
#include "imaging/FilterTable.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

namespace fs = std::filesystem;
using velora::fixtures::ClipSpec;

namespace {

// The status stays -1 when the run gave no ordinary exit code.
struct CommandResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Single quotes stop the shell expanding anything inside. An apostrophe has to close the quotes,
// stand escaped and reopen them: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

std::string contents(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class FilterCliTest : public ::testing::Test {
  protected:
    // Runs velora-cli with its working files in this test's own data folder.
    CommandResult cli(const std::vector<std::string>& arguments) {
        // An assignment before the command sets the variable for that one run, leaving the test
        // process's own environment alone.
        std::string command = "XDG_DATA_HOME=" + quoted(dataHome()) + " " + quoted(VELORA_CLI);
        for (const std::string& argument : arguments) {
            command += " " + quoted(argument);
        }
        const std::string out = scratch.file("stdout.txt");
        const std::string err = scratch.file("stderr.txt");
        // Every run in a test overwrites the same two files, so they are read into the result
        // before returning.
        command += " >" + quoted(out) + " 2>" + quoted(err);
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not the exit code, so it has to be unpacked.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
    }
    std::string dataHome() const { return scratch.file("data"); }
    std::string documents() const { return dataHome() + "/Velora/Documents"; }
    // Encoded on the first call in a test and reused by later ones.
    std::string clip() {
        const std::string path = scratch.file("clip.mp4");
        if (!fs::exists(path)) {
            velora::fixtures::makeClip(path, ClipSpec{});
        }
        return path;
    }
    velora::fixtures::ScratchDir scratch;
};

}  // namespace

TEST_F(FilterCliTest, FiltersListsTheStripInOrderAsTextAndJson) {
    CommandResult text = cli({"filters"});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    std::istringstream lines(text.out);
    std::string line;
    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        ASSERT_TRUE(std::getline(lines, line));
        // Splitting at white space works only while titles and names hold no spaces; one in a
        // title would push its second word into the name.
        std::istringstream fields(line);
        int index = -1;
        std::string title, name;
        fields >> index >> title >> name;
        EXPECT_EQ(index, static_cast<int>(entry.id));
        EXPECT_EQ(title, entry.title);
        EXPECT_EQ(name, entry.platformName);
    }
    // A line left over after the last table entry fails here.
    EXPECT_FALSE(std::getline(lines, line));

    CommandResult json = cli({"filters", "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    const auto entries = nlohmann::json::parse(json.out);
    // Fixed values, unlike the loop above, also catch a change to the table itself.
    ASSERT_EQ(entries.size(), 22u);
    EXPECT_EQ(entries[0]["title"], "Original");
    EXPECT_EQ(entries[0]["name"], "None");
    EXPECT_EQ(entries[5]["title"], "Noir");
    EXPECT_EQ(entries[5]["name"], "CIPhotoEffectNoir");
    EXPECT_EQ(entries[21]["name"], "CINoiseReduction");
}

TEST_F(FilterCliTest, FilterWritesTheFilteredClipWhereAskedOrAsANewWorkingFile) {
    const std::string source = clip();
    const std::string mov = scratch.file("grey.mov");
    CommandResult noir = cli({"filter", "Noir", source, "-o", mov});
    ASSERT_EQ(noir.exitStatus, 0) << noir.err;
    EXPECT_EQ(noir.out, mov + "\n");
    EXPECT_EQ(velora::test::majorBrand(mov), "qt  ");
    const auto grey = velora::test::readRgbaFrames(mov);
    ASSERT_EQ(grey.size(), 60u);
    // Four bytes a pixel, so column 80 starts at byte 320 of the row.
    const uint8_t* middle = grey[30].row(60) + 80 * 4;
    // Grey means equal red, green and blue; encoding may part them by a few levels.
    EXPECT_LE(std::abs(middle[0] - middle[1]), 3);
    EXPECT_LE(std::abs(middle[1] - middle[2]), 3);

    const std::string mp4 = scratch.file("negative.mp4");
    CommandResult invert = cli({"filter", "CIColorInvert", source, "-o", mp4, "--json"});
    ASSERT_EQ(invert.exitStatus, 0) << invert.err;
    const auto report = nlohmann::json::parse(invert.out);
    EXPECT_EQ(report["output"], mp4);
    // The same source gives a QuickTime brand for .mov and another for .mp4, so the container
    // follows the path asked for.
    EXPECT_NE(velora::test::majorBrand(mp4), "qt  ");
    EXPECT_EQ(velora::fixtures::readVideoFrames(mp4).size(), 60u);

    CommandResult working = cli({"filter", "SepiaTone", source});
    ASSERT_EQ(working.exitStatus, 0) << working.err;
    // Drops the newline after the printed path.
    const fs::path output(working.out.substr(0, working.out.size() - 1));
    EXPECT_EQ(output.parent_path(), fs::path(documents()));
    EXPECT_TRUE(velora::test::isEffectVideoName(output.filename().string())) << output;
    EXPECT_EQ(velora::test::majorBrand(output.string()), "qt  ");
}

TEST_F(FilterCliTest, FailuresPrintOneLineExitNonZeroAndWriteNothing) {
    const std::string source = clip();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* saying;
    };
    // Shared by all the cases, so a file written by one would also fail those after it.
    const std::string out = scratch.file("out.mov");
    const Case cases[] = {
        {"unknown filter", {"filter", "Sparkle", source, "-o", out}, "velora-cli filters"},
        {"masked blur", {"filter", "MaskedVariableBlur", source, "-o", out}, "mask"},
        {"missing clip", {"filter", "Noir", scratch.file("none.mp4"), "-o", out}, ""},
        {"missing argument", {"filter", "Noir"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandResult result = cli(c.arguments);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.saying), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
        // The folder may exist if it is empty; is_empty throws on a missing path, hence the exists
        // test first.
        EXPECT_FALSE(fs::exists(documents()) && !fs::is_empty(documents()));
    }
}
