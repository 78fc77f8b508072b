// The edit history on plain files written as the tools write theirs (a new file renamed over the
// working name): every undo gives back the clip exactly as it was before its edit, even when a
// later edit wrote over the same working name; redo goes forward again until a new edit clears
// it; the bounds (edits, disk budget) drop the oldest clips' files and never the current one nor
// the session's original; the folder goes with the history, and abandoned ones are swept.

#include "editor/history/EditHistory.h"
#include "editor/history/HistoryFolder.h"
#include "support/ClipReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace velora::editor::history {
namespace {

namespace fs = std::filesystem;

// As a tool writes its result: a new file, renamed over whatever had the name.
void writeAsATool(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    const std::string partial = path + ".partial";
    std::ofstream(partial, std::ios::binary) << content;
    fs::rename(partial, path);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(folder, code)) {
        files.insert(entry.path().string());
    }
    return files;
}

class EditHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { writeAsATool(original, "original"); }

    fixtures::ScratchDir scratch;
    const std::string original = scratch.file("in/clip.mp4");
    const std::string root = scratch.file("Documents/EditHistory");
    const std::string speedVideo = scratch.file("Documents/SpeedVideo/SpeedVideo.m4v");
    const std::string trimOutput = scratch.file("Documents/output/1.mp4");
};

TEST_F(EditHistoryTest, UndoAndRedoGiveBackEveryClipAsItWasEvenUnderAReusedWorkingName) {
    EditHistory history(root);
    history.start(original);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());

    writeAsATool(speedVideo, "half speed");
    history.record(speedVideo, "Speed");
    writeAsATool(speedVideo, "half of half speed");  // the same name, written over
    history.record(speedVideo, "Speed");
    writeAsATool(trimOutput, "trimmed");
    history.record(trimOutput, "Trim");

    EXPECT_EQ(history.undoName(), "Trim");
    const std::string expectedBack[] = {"half of half speed", "half speed", "original"};
    const std::string expectedNames[] = {"Speed", "Speed", ""};
    for (int k = 0; k < 3; ++k) {
        const std::optional<std::string> clip = history.undo();
        ASSERT_TRUE(clip) << k;
        EXPECT_EQ(contentOf(*clip), expectedBack[k]) << k;
        EXPECT_EQ(history.undoName(), expectedNames[k]) << k;
    }
    EXPECT_FALSE(history.undo()) << "nothing before the original";
    EXPECT_EQ(history.redoName(), "Speed");

    const std::string expectedForward[] = {"half speed", "half of half speed", "trimmed"};
    for (const std::string& expected : expectedForward) {
        const std::optional<std::string> clip = history.redo();
        ASSERT_TRUE(clip);
        EXPECT_EQ(contentOf(*clip), expected);
    }
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(contentOf(original), "original") << "the user's file is never touched";
}

TEST_F(EditHistoryTest, ANewEditAfterUndoClearsRedoAndRemovesItsClips) {
    EditHistory history(root);
    history.start(original);
    std::vector<std::string> kept;
    for (const char* content : {"a", "b", "c"}) {
        writeAsATool(trimOutput, content);
        history.record(trimOutput, "Trim");
        kept.push_back(history.current()->path);
    }
    ASSERT_TRUE(history.undo());
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(contentOf(history.current()->path), "a");
    EXPECT_EQ(history.redoCount(), 2u);

    writeAsATool(speedVideo, "d");
    history.record(speedVideo, "Speed");
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(fs::exists(kept[1])) << "b could only be redone";
    EXPECT_FALSE(fs::exists(kept[2])) << "c could only be redone";
    EXPECT_EQ(filesIn(history.folder()).size(), 3u) << "the original, a and d";
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(contentOf(history.current()->path), "a");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(contentOf(history.current()->path), "original");
}

struct BoundCase {
    const char* name;
    HistoryLimits limits;
    int edits;
    std::size_t undoable;  // what is left to undo
};

void PrintTo(const BoundCase& bound, std::ostream* out) {
    *out << bound.name;
}

class EditHistoryBoundTest : public EditHistoryTest,
                             public ::testing::WithParamInterface<BoundCase> {};

// Ten bytes: "edit 00012".
std::string editContent(int edit) {
    const std::string number = std::to_string(edit);
    return "edit " + std::string(5 - number.size(), '0') + number;
}

// Every clip is ten bytes, the original included.
TEST_P(EditHistoryBoundTest, TheOldestClipsGoFirstAndTheCurrentOneAndTheOriginalStay) {
    writeAsATool(original, "original..");
    EditHistory history(root, GetParam().limits);
    history.start(original);
    for (int k = 1; k <= GetParam().edits; ++k) {
        writeAsATool(trimOutput, editContent(k));
        history.record(trimOutput, "Trim");
    }
    EXPECT_EQ(history.undoCount(), GetParam().undoable);
    EXPECT_LE(history.keptBytes(), GetParam().limits.bytes);
    EXPECT_EQ(filesIn(history.folder()).size(), GetParam().undoable + 1)
        << "the dropped clips' files are gone; the current one stays";
    EXPECT_EQ(contentOf(history.current()->path).substr(0, 4), "edit");
    EXPECT_EQ(contentOf(original), "original..");
    // What is left is the latest edits, each clip as it was.
    for (int expected = GetParam().edits - 1;
         const std::optional<std::string> clip = history.undo(); --expected) {
        EXPECT_EQ(contentOf(*clip), expected > 0 ? editContent(expected) : "original..");
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, EditHistoryBoundTest,
                         ::testing::Values(BoundCase{"TwentyEdits", {}, 25, kMaxUndoableEdits},
                                           BoundCase{"FewerEditsThanTheBound", {}, 5, 5},
                                           BoundCase{"DiskBudget", {20, 35}, 8, 3},
                                           BoundCase{"BudgetBelowOneClip", {20, 9}, 3, 0}),
                         [](const ::testing::TestParamInfo<BoundCase>& test) {
                             return std::string(test.param.name);
                         });

TEST_F(EditHistoryTest, EachHistoryHasItsOwnFolderGoneWithItAndAbandonedOnesAreSwept) {
    // A folder left by a run whose process is gone, one of a running process, a link named like
    // an abandoned folder, and something else of the user's.
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const fs::path abandoned = fs::path(root) / (std::to_string(gone) + "-abc123");
    const fs::path running = fs::path(root) / (std::to_string(::getppid()) + "-def456");
    const fs::path elsewhere = scratch.file("elsewhere");
    const fs::path link = fs::path(root) / (std::to_string(gone) + "-link");
    const fs::path other = fs::path(root) / "notes";
    for (const fs::path& folder : {abandoned, running, elsewhere, other}) {
        writeAsATool((folder / "1.mp4").string(), "kept");
    }
    fs::create_directory_symlink(elsewhere, link);

    fs::path first;
    fs::path second;
    {
        EditHistory one(root);
        EditHistory two(root);
        first = one.folder();
        second = two.folder();
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_directory(first));
        EXPECT_EQ(first.filename().string().rfind(std::to_string(::getpid()) + "-", 0), 0u);
        one.start(original);
        two.start(original);
        writeAsATool(trimOutput, "trimmed");
        one.record(trimOutput, "Trim");
        EXPECT_EQ(filesIn(first).size(), 2u);
        EXPECT_EQ(filesIn(second).size(), 1u);
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(running / "1.mp4"));
    EXPECT_TRUE(fs::exists(other / "1.mp4"));
    EXPECT_TRUE(fs::exists(elsewhere / "1.mp4")) << "nothing is followed out of the folder";
    EXPECT_EQ(contentOf(original), "original");
    EXPECT_EQ(contentOf(trimOutput), "trimmed");
}

TEST_F(EditHistoryTest, AFolderIsSweptByItsFreeLockNotByAProcessThatReusedItsId) {
    // Folders named after a running process (this one's parent), changed a minute ago: one held
    // by a live editor's lock (a child process holding it), one whose lock is free (its editor
    // crashed and the id went to another program).
    const fs::path held = fs::path(root) / (std::to_string(::getppid()) + "-held00");
    const fs::path reused = fs::path(root) / (std::to_string(::getppid()) + "-reused");
    for (const fs::path& folder : {held, reused}) {
        writeAsATool((folder / "1.mp4").string(), "kept");
    }
    int toHolder[2];
    int fromHolder[2];
    ASSERT_EQ(::pipe(toHolder), 0);
    ASSERT_EQ(::pipe(fromHolder), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(toHolder[1]);
        const int folder = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
        char byte = ::flock(folder, LOCK_EX) == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t written = ::write(fromHolder[1], &byte, 1);
        [[maybe_unused]] ssize_t read = ::read(toHolder[0], &byte, 1);  // until told to go
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    char locked = 0;
    ASSERT_EQ(::read(fromHolder[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const fs::path& folder : {held, reused}) {
        fs::last_write_time(folder, aMinuteAgo);
    }

    HistoryFolder::removeAbandoned(root);
    EXPECT_TRUE(fs::exists(held / "1.mp4")) << "a held folder stays";
    EXPECT_FALSE(fs::exists(reused)) << "a free one goes, whatever runs under its id";

    ::close(toHolder[1]);  // the holder ends, and its lock with it
    ::waitpid(holder, nullptr, 0);
    HistoryFolder::removeAbandoned(root);
    EXPECT_FALSE(fs::exists(held));
    for (int end : {toHolder[0], fromHolder[0], fromHolder[1]}) {
        ::close(end);
    }
}

TEST_F(EditHistoryTest, AClipThatCannotBeKeptStartsTheHistoryOverRatherThanSkippingIt) {
    EditHistory history(root);
    history.start(original);
    writeAsATool(trimOutput, "trimmed");
    history.record(trimOutput, "Trim");
    history.record(scratch.file("missing.mp4"), "Speed");
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(filesIn(history.folder()).empty());
}

}  // namespace
}  // namespace velora::editor::history
