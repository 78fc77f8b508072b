// Project files: the clear message each kind of bad file gets, the round trip, paths relative to
// the project's folder, a source moved since the project was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ClipReader.h"
#include "EditingTestClips.h"
#include "editing/ProjectFile.h"

namespace velora::editing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, which the line and column in the JSON messages depend on.
// The stream is a temporary and closes at the end of the statement, so the file is complete before
// anything reads it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the whole file byte for byte, for comparing two saves. A file that cannot be opened gives
// an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A project folder holding the test clip as clip.mp4 and a sound file song.mp3.
class ProjectFolder : public ::testing::Test {
  protected:
    // Each test gets copies, because some tests rename or move these files and the shared clip has
    // to stay in place. The song is a copy of the movie too: the tests need a file of that name,
    // not a real MP3.
    void SetUp() override {
        fs::copy_file(testing::fourSecondClip(), clip());
        fs::copy_file(testing::fourSecondClip(), folder_.file("song.mp3"));
    }
    std::string clip() const { return folder_.file("clip.mp4"); }
    // Just the path: no project exists there until a test writes one.
    std::string project() const { return folder_.file("p.velora"); }
    fixtures::ScratchDir folder_;
};

// One bad file: the text of the project and the full sentence it must produce. "FOLDER/" in the
// sentence stands for the test's own folder, whose path is not known when the table is built.
struct BadProject {
    const char* name;
    std::string text;
    std::string message;
};

// Shows a case by its name; the text and the message would make the test output hard to read.
void PrintTo(const BadProject& testCase, std::ostream* out) {
    *out << testCase.name;
}

// The folder fixture is an ordinary one, so the parameter is added through the separate interface
// class.
class BadProjectFile : public ProjectFolder, public ::testing::WithParamInterface<BadProject> {};

// Each bad file gets its one sentence naming what and where, and no list.
TEST_P(BadProjectFile, GetsOneClearMessage) {
    writeText(project(), GetParam().text);
    std::string error;
    EXPECT_FALSE(readProject(project(), &error));
    std::string expected = GetParam().message;
    const std::string folderMark = "FOLDER/";
    // Replaces the first mark, which is enough because no message in the table holds more than
    // one. "FOLDER/gone.mp4" becomes the scratch folder's path followed by "/gone.mp4".
    if (const size_t at = expected.find(folderMark); at != std::string::npos) {
        expected.replace(at, folderMark.size(), folder_.path() + "/");
    }
    // The whole sentence is compared, so a change of wording in the reader has to be made in the
    // table as well.
    EXPECT_EQ(error, expected);
}

// Puts the edits into a project that is otherwise valid, so the error can come from the edits
// alone. Several edits are passed as one string with commas between them.
std::string withEdits(const std::string& edits) {
    return R"({"velora": 1, "source": "clip.mp4", "edits": [)" + edits + "]}";
}

// Positions in the messages count from 1. In NotJson the second line has two spaces, "source" in
// quotes, a colon and a space, so the bare word begins at column 13. In TrimOutsideItsClip double
// speed leaves 2 s of the 4 s clip, which a trim to 3 s overruns. SourceNotAVideo names the
// project file itself as its source: a file that exists but is no movie.
INSTANTIATE_TEST_SUITE_P(
    Files, BadProjectFile,
    ::testing::Values(
        BadProject{"NotJson", "{\"velora\": 1,\n  \"source\": clip.mp4}",
                   "\u201cp.velora\u201d is not a Velora project: it is not valid JSON (line 2, "
                   "column 13)."},
        BadProject{"Empty", "",
                   "\u201cp.velora\u201d is not a Velora project: it is not valid "
                   "JSON (line 1, column 1)."},
        BadProject{"NotAnObject", "[1, 2]",
                   "\u201cp.velora\u201d is not a Velora project: it holds no {\"velora\": "
                   "\u2026} object."},
        BadProject{"NoVersion", R"({"source": "clip.mp4", "edits": []})",
                   "\u201cp.velora\u201d is not a Velora project: it has no \u201cvelora\u201d "
                   "version."},
        BadProject{"NewerVersion", R"({"velora": 2, "source": "clip.mp4", "edits": []})",
                   "\u201cp.velora\u201d was saved by a newer Velora (project version 2); this "
                   "one opens version 1."},
        BadProject{"VersionNotANumber", R"({"velora": "1", "source": "clip.mp4"})",
                   "\u201cp.velora\u201d: \u201cvelora\u201d must be the project version, a whole "
                   "number from 1."},
        BadProject{"UnknownTopLevelKey", R"({"velora": 1, "source": "clip.mp4", "colour": 1})",
                   "\u201cp.velora\u201d: unknown key \u201ccolour\u201d at the top level."},
        BadProject{"NoSource", R"({"velora": 1, "edits": []})",
                   "\u201cp.velora\u201d names no source clip: \u201csource\u201d must be the "
                   "clip's path."},
        BadProject{"MissingSource", R"({"velora": 1, "source": "gone.mp4", "edits": []})",
                   "The source clip of \u201cp.velora\u201d, \u201cFOLDER/gone.mp4\u201d, is "
                   "missing: it may have been moved or deleted since the project was saved."},
        BadProject{
            "SourceNotAVideo", R"({"velora": 1, "source": "p.velora", "edits": []})",
            "The source clip of \u201cp.velora\u201d cannot be edited: \u201cp.velora\u201d "
            "is not a video Velora can open (The file \"FOLDER/p.velora\" could not be opened: it "
            "is not a movie or sound file.)."},
        BadProject{"EditsNotAList", R"({"velora": 1, "source": "clip.mp4", "edits": {}})",
                   "\u201cp.velora\u201d: \u201cedits\u201d must be a list of edits."},
        BadProject{"EditNotAnObject", withEdits(R"({"speed": 0.5}, "reverse")"),
                   "\u201cp.velora\u201d, edit 2: an edit must be an object such as {\"speed\": "
                   "0.5}."},
        BadProject{"UnknownEdit", withEdits(R"({"sped": 2})"),
                   "\u201cp.velora\u201d, edit 1: unknown edit \u201csped\u201d; an edit is one of "
                   "speed, curve, reverse, trim, filter, music."},
        BadProject{"EmptyEdit", withEdits("{}"),
                   "\u201cp.velora\u201d, edit 1: the edit is empty; an edit is one of speed, "
                   "curve, reverse, trim, filter, music."},
        BadProject{"TwoEditsInOne", withEdits(R"({"speed": 0.5, "filter": "Noir"})"),
                   "\u201cp.velora\u201d, edit 1: one edit per entry, not both \u201cspeed\u201d "
                   "and \u201cfilter\u201d."},
        BadProject{"UnknownKeyInAnEdit", withEdits(R"({"filter": "Noir", "smooth": true})"),
                   "\u201cp.velora\u201d, edit 1 (filter): unknown key \u201csmooth\u201d."},
        BadProject{"UnknownKeyInATrim", withEdits(R"({"trim": {"start": 0, "end": 1, "ease": 1}})"),
                   "\u201cp.velora\u201d, edit 1 (trim): unknown key \u201cease\u201d."},
        BadProject{"SpeedNotANumber", withEdits(R"({"speed": "fast"})"),
                   "\u201cp.velora\u201d, edit 1 (speed): \u201cspeed\u201d must be a number, not "
                   "\"fast\"."},
        BadProject{"SpeedOutOfRange", withEdits(R"({"filter": "Noir"}, {"speed": 3})"),
                   "\u201cp.velora\u201d, edit 2 (speed): The speed must be between 0.25x and "
                   "2.0x, not 3.0x."},
        BadProject{"SmoothNotABoolean", withEdits(R"({"speed": 0.5, "smooth": 1})"),
                   "\u201cp.velora\u201d, edit 1 (speed): \u201csmooth\u201d must be true or "
                   "false."},
        BadProject{"TrimWithoutEnd", withEdits(R"({"trim": {"start": 1}})"),
                   "\u201cp.velora\u201d, edit 1 (trim): \u201cend\u201d is missing."},
        BadProject{"TrimOutsideItsClip",
                   withEdits(R"({"speed": 2.0}, {"trim": {"start": 1, "end": 3}})"),
                   "\u201cp.velora\u201d, edit 2 (trim): The trim from 1.0 s to 3.0 s lies outside "
                   "the clip, which is 2.0 s long at that point."},
        BadProject{"ReverseFalse", withEdits(R"({"reverse": false})"),
                   "\u201cp.velora\u201d, edit 1 (reverse): \u201creverse\u201d must be true."},
        BadProject{"UnknownFilter", withEdits(R"({"filter": "Vintage"})"),
                   "\u201cp.velora\u201d, edit 1 (filter): There is no filter called "
                   "\"Vintage\"."},
        BadProject{"UnknownPreset", withEdits(R"({"curve": {"preset": "zoom"}})"),
                   "\u201cp.velora\u201d, edit 1 (curve): There is no speed curve called "
                   "\"zoom\"."},
        BadProject{"CurvePointNotAPair", withEdits(R"({"curve": {"points": [[0, 1], [2]]}})"),
                   "\u201cp.velora\u201d, edit 1 (curve): each point must be a pair [seconds, "
                   "speed] of numbers, not [2]."},
        BadProject{
            "CurveTooFast", withEdits(R"({"curve": {"points": [[0, 1], [4, 9]]}})"),
            "\u201cp.velora\u201d, edit 1 (curve): Point 2 has speed 9: speeds go from 0.25x "
            "to 4x."},
        BadProject{
            "MissingMusicFile", withEdits(R"({"music": {"track": "tune.mp3"}})"),
            "\u201cp.velora\u201d, edit 1 (music): the sound file \u201cFOLDER/tune.mp3\u201d "
            "is missing, and no catalogue track has that title."},
        BadProject{"MusicWithoutTrack", withEdits(R"({"music": "Golden Hour"})"),
                   "\u201cp.velora\u201d, edit 1 (music): \u201cmusic\u201d must be an object such "
                   "as {\"track\": \"Golden Hour\"}."}),
    [](const ::testing::TestParamInfo<BadProject>& testCase) {
        // The name becomes part of the test's name, so it must be unique and free of spaces and
        // punctuation.
        return std::string(testCase.param.name);
    });

TEST_F(ProjectFolder, AMissingProjectFileIsNamed) {
    std::string error;
    EXPECT_FALSE(readProject(folder_.file("none.velora"), &error));
    // The full path is shown here, while the messages about a project's content use the file name
    // alone.
    EXPECT_EQ(error, "The project \u201c" + folder_.file("none.velora") +
                         "\u201d could not be opened: there is no such file.");
}

TEST_F(ProjectFolder, ReadsTheFormWithEveryKindOfEdit) {
    // The times have to fit the timeline at each edit. The 4 s clip becomes 8 s at half speed and
    // 32 s at quarter speed, the trim keeps 2.5 s, and the curve's last point stands at 2.5 s.
    // "smooth" appears both inside the curve and beside it, and both places are accepted.
    writeText(project(), R"({"velora": 1, "source": "clip.mp4",
        "edits": [{"speed": 0.5}, {"speed": 0.25, "smooth": true}, {"filter": "Noir"},
                  {"trim": {"start": 1.5, "end": 4.0}},
                  {"curve": {"points": [[0, 1], [1.5, 0.25], [2.5, 2]], "smooth": true}},
                  {"reverse": true}, {"curve": {"preset": "flash-in"}},
                  {"curve": {"preset": "bullet"}, "smooth": true},
                  {"music": {"track": "Golden Hour"}}, {"music": {"track": "song.mp3"}}]})");
    std::string error;
    const std::optional<EditList> list = readProject(project(), &error);
    ASSERT_TRUE(list) << error;
    // The relative names come back as full paths under the project's folder. "Golden Hour" is a
    // catalogue title and not a file, so it stays as it is. An edit without "smooth" reads as
    // false.
    const EditList expected{
        clip(),
        {SpeedEdit{0.5, false}, SpeedEdit{0.25, true}, FilterEdit{"Noir"}, TrimEdit{1.5, 4.0},
         CurveEdit{"", {{0, 1}, {1.5, 0.25}, {2.5, 2}}, true}, ReverseEdit{},
         CurveEdit{"flash-in", {}, false}, CurveEdit{"bullet", {}, true}, MusicEdit{"Golden Hour"},
         MusicEdit{folder_.file("song.mp3")}}};
    EXPECT_EQ(*list, expected);
}

TEST_F(ProjectFolder, WritesAndReadsBackTheSameList) {
    // The fractions 0.125, 0.75 and 1.875 are exact in binary, so a difference after reading back
    // is a real one and not rounding. The trim keeps 1.875 s, which is where the last curve point
    // stands.
    const EditList list{
        clip(),
        {SpeedEdit{0.5, true}, CurveEdit{"slow-middle", {}, true}, ReverseEdit{},
         FilterEdit{"CIPhotoEffectNoir"}, MusicEdit{"Golden Hour"}, TrimEdit{0.125, 2.0},
         CurveEdit{"", {{0, 0.5}, {0.75, 2}, {1.875, 1}}, false},
         MusicEdit{folder_.file("song.mp3")}, SpeedEdit{2.0, false}}};
    std::string error;
    ASSERT_TRUE(writeProject(list, project(), &error)) << error;
    const std::optional<EditList> back = readProject(project(), &error);
    ASSERT_TRUE(back) << error;
    // The list in memory has full paths and the file has relative ones, so this covers the
    // conversion in both directions.
    EXPECT_EQ(*back, list);
    EXPECT_EQ(projectJson(*back), projectJson(list));
    // Written again, the file is the same text: nothing drifts from save to save.
    const std::string first = readText(project());
    // Writes the list that was read over the file it came from, so replacing an existing project
    // is covered as well.
    ASSERT_TRUE(writeProject(*back, project(), &error)) << error;
    EXPECT_EQ(readText(project()), first);
    // Nothing but the project is left in the folder (no temporary file).
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.path())) {
        ++files;
    }
    // The clip, the song and the project file.
    EXPECT_EQ(files, 3u);
}

TEST_F(ProjectFolder, PathsUnderTheProjectsFolderAreWrittenRelative) {
    fs::create_directories(folder_.file("media"));
    // Moves the clip into a subfolder, so that a relative path with a folder in it is written and
    // read too.
    fs::rename(clip(), folder_.file("media/clip.mp4"));
    // A second folder outside the project's own. It holds a sound file that cannot be given a
    // relative path below the project, and later takes the moved project folder.
    fixtures::ScratchDir elsewhere;
    const std::string outsideSong = elsewhere.file("outside.mp3");
    fs::copy_file(testing::fourSecondClip(), outsideSong);
    const EditList list{
        folder_.file("media/clip.mp4"),
        {MusicEdit{folder_.file("song.mp3")}, MusicEdit{outsideSong}, MusicEdit{"Golden Hour"}}};
    std::string error;
    ASSERT_TRUE(writeProject(list, project(), &error)) << error;
    const std::string text = readText(project());
    // The source is written with a space after the colon, while an edit is written without spaces,
    // so the two searches differ in form.
    EXPECT_NE(text.find("\"source\": \"media/clip.mp4\""), std::string::npos) << text;
    EXPECT_NE(text.find("{\"music\":{\"track\":\"song.mp3\"}}"), std::string::npos) << text;
    // The sound file outside the project's folder keeps its full path.
    EXPECT_NE(text.find("\"" + outsideSong + "\""), std::string::npos) << text;

    // The whole folder moved elsewhere still opens, its paths now under the new place.
    const std::string moved = elsewhere.file("moved");
    fs::rename(folder_.path(), moved);
    const std::optional<EditList> back = readProject(moved + "/p.velora", &error);
    // The folder goes back before anything is asserted, because a failed ASSERT leaves the test at
    // once and folder_ would then no longer find its files at its own path.
    fs::rename(moved, folder_.path());
    ASSERT_TRUE(back) << error;
    // Paths inside the project follow it to the new place. The outside song did not move, so its
    // full path is still right, and the title is not treated as a path.
    EXPECT_EQ(back->source, moved + "/media/clip.mp4");
    EXPECT_EQ(back->edits, (std::vector<Edit>{MusicEdit{moved + "/song.mp3"},
                                              MusicEdit{outsideSong}, MusicEdit{"Golden Hour"}}));
}

TEST_F(ProjectFolder, ASourceMovedSinceSavingIsNamed) {
    std::string error;
    ASSERT_TRUE(writeProject({clip(), {ReverseEdit{}}}, project(), &error)) << error;
    // The project still names clip.mp4, and the reader does not go looking for the clip under its
    // new name.
    fs::rename(clip(), folder_.file("renamed.mp4"));
    EXPECT_FALSE(readProject(project(), &error));
    // The project stores the bare name, but the message gives the full path where the clip was
    // expected.
    EXPECT_EQ(error, "The source clip of \u201cp.velora\u201d, \u201c" + clip() +
                         "\u201d, is missing: it may have been moved or deleted since the project "
                         "was saved.");
}

TEST_F(ProjectFolder, AFailedWriteLeavesTheOldProject) {
    std::string error;
    ASSERT_TRUE(writeProject({clip(), {ReverseEdit{}}}, project(), &error)) << error;
    const std::string before = readText(project());
    // The folder "none" does not exist, so the file cannot be created. The message ends with the
    // system's own reason.
    EXPECT_FALSE(
        writeProject({clip(), {FilterEdit{"Noir"}}}, folder_.file("none/p.velora"), &error));
    EXPECT_EQ(error, "\u201c" + folder_.file("none/p.velora") +
                         "\u201d could not be written: No such file or directory.");
    // This one aims at the existing project. A list without a source is refused, and the file must
    // keep every byte of the earlier save, with the reverse and not the filter in it.
    EXPECT_FALSE(writeProject({"", {FilterEdit{"Noir"}}}, project(), &error));
    EXPECT_EQ(readText(project()), before);
}

TEST(ProjectJson, IsTheSameTextForEqualListsOnly) {
    // The text is made from the list alone, so no clip has to exist at this path.
    const EditList a{"/c.mp4", {SpeedEdit{0.5}, TrimEdit{1, 2}}};
    const EditList same = a;
    EXPECT_EQ(projectJson(a), projectJson(same));
    // An added edit and a changed "smooth" must each alter the text, so that two different lists
    // are not taken for the same one.
    EXPECT_NE(projectJson(a),
              projectJson({"/c.mp4", {SpeedEdit{0.5}, TrimEdit{1, 2}, ReverseEdit{}}}));
    EXPECT_NE(projectJson(a), projectJson({"/c.mp4", {SpeedEdit{0.5, true}, TrimEdit{1, 2}}}));
    // Fixes the exact form: no spaces, the version first, then the source and the edits. A false
    // "smooth" is left out, and whole seconds are written with a decimal, so 1 becomes 1.0.
    EXPECT_EQ(
        projectJson(a),
        R"({"velora":1,"source":"/c.mp4","edits":[{"speed":0.5},{"trim":{"start":1.0,"end":2.0}}]})");
}

}  // namespace
}  // namespace velora::editing
