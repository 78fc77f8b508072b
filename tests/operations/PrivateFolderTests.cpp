// The private temporary folder: ours alone, or none at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "operations/WorkingFiles.h"
#include "tests/support/ClipReader.h"

namespace velora {
namespace {

namespace fs = std::filesystem;

// Uses lstat, not stat, so a symbolic link reports its own type and mode instead of those of the
// folder it points to. If the call fails, the test is marked failed and the zeroed mode is
// returned.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// TMPDIR belongs to the whole process, so each test points it at its own scratch folder and puts
// the earlier value back afterwards.
class PrivateFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
        // means the variable was unset, so TearDown removes it again.
        savedTmpdir_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", scratch_.path().c_str(), 1);
        // Kept without a trailing slash, unlike the returned folder paths; for user 1000 it ends
        // in velora-1000.
        usualName_ = scratch_.file("velora-" + std::to_string(::getuid()));
    }
    void TearDown() override {
        if (savedTmpdir_) {
            ::setenv("TMPDIR", savedTmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    fixtures::ScratchDir scratch_;
    std::string usualName_;
    std::optional<std::string> savedTmpdir_;
};

TEST_F(PrivateFolderTest, IsMadeWithModeSevenHundred) {
    EXPECT_EQ(privateTemporaryDirectory(), usualName_ + "/");
    EXPECT_TRUE(S_ISDIR(modeOf(usualName_)));
    EXPECT_EQ(modeOf(usualName_) & 0777, 0700u);
}

TEST_F(PrivateFolderTest, AnOpenFolderOfOursIsClosedAgain) {
    // The umask can narrow the mode a new folder gets, but not the one chmod sets, so the folder
    // really starts out open to everyone.
    fs::create_directory(usualName_);
    ::chmod(usualName_.c_str(), 0777);
    EXPECT_EQ(privateTemporaryDirectory(), usualName_ + "/");
    EXPECT_EQ(modeOf(usualName_) & 0777, 0700u);
}

TEST_F(PrivateFolderTest, ALinkOrAFileUnderTheUsualNameIsNeverFollowed) {
    fs::create_directory(scratch_.file("elsewhere"));
    for (bool link : {true, false}) {
        if (link) {
            fs::create_directory_symlink(scratch_.file("elsewhere"), usualName_);
        } else {
            std::FILE* file = std::fopen(usualName_.c_str(), "w");
            ASSERT_TRUE(file);
            std::fclose(file);
        }
        const std::string folder = privateTemporaryDirectory();
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder, usualName_ + "/") << (link ? "link" : "file");
        // rfind with position 0 tries only the start of the string, so 0 means "begins with".
        EXPECT_EQ(folder.rfind(usualName_ + "-", 0), 0u) << folder;  // a fresh folder beside it
        // The slash is cut because lstat would follow a link whose path ends in one.
        EXPECT_EQ(modeOf(folder.substr(0, folder.size() - 1)) & 0777, 0700u);
        EXPECT_TRUE(fs::is_empty(scratch_.file("elsewhere")));
        // Removes the link itself, not its target, and frees the name for the plain file of the
        // second round.
        fs::remove(usualName_);
    }
}

TEST_F(PrivateFolderTest, AFolderTakenBesideTheUsualNameIsOneForTheProcessAndSweptAfterIt) {
    std::FILE* file = std::fopen(usualName_.c_str(), "w");  // someone else's, in the way
    ASSERT_TRUE(file);
    std::fclose(file);
    // A child that exits at once and is waited for leaves a process number that has ended; until
    // the wait it would linger as a zombie and still count as existing.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    // After a failed fork, waitpid would be given -1, which means any child.
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string left = usualName_ + "-" + std::to_string(ended) + "-a1b2c3";
    const std::string running = usualName_ + "-" + std::to_string(::getppid()) + "-d4e5f6";
    for (const std::string& folder : {left, running}) {
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        std::fclose(std::fopen((folder + "/outputvideo.mp4").c_str(), "w"));
    }

    const std::string folder = privateTemporaryDirectory();
    ASSERT_FALSE(folder.empty());
    // The closing dash keeps process 123 from matching a folder of process 1234.
    EXPECT_EQ(folder.rfind(usualName_ + "-" + std::to_string(::getpid()) + "-", 0), 0u) << folder;
    EXPECT_FALSE(fs::exists(left)) << "swept: its process has ended";
    EXPECT_TRUE(fs::exists(running + "/outputvideo.mp4"));
    // Every working path of the process is built from the same folder.
    EXPECT_EQ(privateTemporaryDirectory(), folder);
    EXPECT_EQ(processTemporaryDirectory().rfind(folder, 0), 0u);
    // The three calls above must have made one folder between them, not one each.
    int taken = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.path())) {
        taken +=
            entry.path().filename().string().rfind(
                "velora-" + std::to_string(::getuid()) + "-" + std::to_string(::getpid()), 0) == 0;
    }
    EXPECT_EQ(taken, 1);
    fs::remove_all(folder);
}

TEST_F(PrivateFolderTest, EachProcessWritesItsFixedNamesInAFolderOfItsOwn) {
    // Folders left by a process that has ended and of one that runs (this one's parent).
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string left = usualName_ + "/process-" + std::to_string(ended);
    const std::string running = usualName_ + "/process-" + std::to_string(::getppid());
    for (const std::string& folder : {left, running}) {
        // The first pass also creates the usual folder itself, so the call below finds it already
        // there.
        fs::create_directories(folder);
        // With a file inside, the ended process's folder can only be swept along with its
        // contents.
        std::FILE* file = std::fopen((folder + "/outputvideo.mp4").c_str(), "w");
        ASSERT_TRUE(file);
        std::fclose(file);
    }

    const std::string mine = processTemporaryDirectory();
    EXPECT_FALSE(fs::exists(left)) << "swept as this process makes its own";
    EXPECT_TRUE(fs::exists(running + "/outputvideo.mp4"));
    EXPECT_EQ(mine, usualName_ + "/process-" + std::to_string(::getpid()) + "/");
    EXPECT_EQ(modeOf(mine.substr(0, mine.size() - 1)) & 0777, 0700u);
    EXPECT_EQ(workingfiles::reversedPicture().rfind(mine, 0), 0u);
    // Another process (the editor beside velora-cli, say) gets another.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The fork comes after this process has asked for its folder, so the child starts with a copy
    // of that state and must still arrive at a path with its own number.
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string theirs = processTemporaryDirectory();
        [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], theirs.data(), theirs.size());
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(pipeEnds[1]);
    std::string theirs;
    char buffer[256];
    // Reads until end of file, which comes only once every write end is closed, hence the parent's
    // close above.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        theirs.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(theirs, usualName_ + "/process-" + std::to_string(child) + "/");
    // The child has already ended, so its folder outlasts it.
    EXPECT_TRUE(fs::is_directory(theirs));
}

}  // namespace
}  // namespace velora
