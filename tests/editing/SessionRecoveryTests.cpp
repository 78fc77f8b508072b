// The autosave: a list left by a process that was killed or crashed is offered back; nothing is
// offered after a clean close, nor while the session that wrote it lives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ClipReader.h"
#include "EditingTestClips.h"
#include "ScopedEnvironment.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"

namespace velora::editing {
namespace {

// Every test keeps its recovery folder in a data folder of its own.
class Recovery : public ::testing::Test {
  protected:
    void SetUp() override {
        environment_.set("XDG_DATA_HOME", data_.path());
        testing::fourSecondClip();  // made here, not in a child that would keep it to itself
    }

    static EditList someEdits() {
        return {testing::fourSecondClip(), {SpeedEdit{0.5}, FilterEdit{"Noir"}, ReverseEdit{}}};
    }

    // Runs `child` in a forked process and waits for it; gives its wait status.
    template <typename Child>
    static int inChild(Child child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            child();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    fixtures::ScratchDir data_;
    fixtures::ScopedEnvironment environment_;
};

TEST_F(Recovery, AListLeftByAProcessThatEndedWithoutClosingIsOffered) {
    const int status = inChild([] {
        std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(nullptr);
        if (!recovery || !recovery->save(someEdits())) {
            ::_exit(3);
        }
        ::_exit(0);  // no destructor runs: as a crash would leave it
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::vector<std::string> abandoned = SessionRecovery::abandonedSessions();
    ASSERT_EQ(abandoned.size(), 1u);
    std::string error;
    const std::optional<EditList> list = readProject(abandoned.front(), &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(*list, someEdits());

    SessionRecovery::discard(abandoned.front());
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
    EXPECT_TRUE(std::filesystem::is_empty(SessionRecovery::directory()));
}

TEST_F(Recovery, AKilledSessionIsOfferedOnlyOnceItIsGone) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(nullptr);
        const char state = recovery && recovery->save(someEdits()) ? 'y' : 'n';
        [[maybe_unused]] const ssize_t sent = ::write(ready[1], &state, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    // While the editor lives, its autosave is no abandoned session.
    const bool offeredWhileAlive = !SessionRecovery::abandonedSessions().empty();
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(state, 'y');
    EXPECT_FALSE(offeredWhileAlive);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::vector<std::string> abandoned = SessionRecovery::abandonedSessions();
    ASSERT_EQ(abandoned.size(), 1u);
    EXPECT_EQ(readProject(abandoned.front(), nullptr), someEdits());
}

TEST_F(Recovery, NothingIsOfferedAfterACleanClose) {
    const int status = inChild([] {
        std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(nullptr);
        if (!recovery || !recovery->save(someEdits())) {
            ::_exit(3);
        }
        recovery->close();
        ::_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
    {
        std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(nullptr);
        ASSERT_TRUE(recovery);
        ASSERT_TRUE(recovery->save(someEdits()));
        EXPECT_TRUE(std::filesystem::exists(recovery->path()));
    }
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
    EXPECT_TRUE(std::filesystem::is_empty(SessionRecovery::directory()));
}

TEST_F(Recovery, ALiveSessionKeepsItsLatestListAndIsNotOffered) {
    std::string error;
    std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(&error);
    ASSERT_TRUE(recovery) << error;
    ASSERT_TRUE(recovery->save(someEdits()));
    EditList later = someEdits();
    later.edits.push_back(TrimEdit{1, 2});
    ASSERT_TRUE(recovery->save(later));
    EXPECT_EQ(readProject(recovery->path(), nullptr), later);
    // The same list again (a pending edit changed, not the list) is not written again.
    struct stat before {};
    ASSERT_EQ(::stat(recovery->path().c_str(), &before), 0);
    ASSERT_TRUE(recovery->save(later));
    struct stat after {};
    ASSERT_EQ(::stat(recovery->path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(recovery->save(someEdits()));
    EXPECT_EQ(readProject(recovery->path(), nullptr), someEdits());
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
    // A live session's files are not discarded by mistake.
    SessionRecovery::discard(recovery->path());
    EXPECT_TRUE(std::filesystem::exists(recovery->path()));
}

TEST_F(Recovery, ASessionWithNoEditsLeavesNothingToOffer) {
    const int status = inChild([] {
        std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(nullptr);
        if (!recovery || !recovery->save(someEdits()) ||
            !recovery->save({testing::fourSecondClip(), {}})) {
            ::_exit(3);
        }
        ::_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A live session that has nothing to keep yet is left alone while the ended one's lock is
    // swept.
    std::unique_ptr<SessionRecovery> live = SessionRecovery::start(nullptr);
    ASSERT_TRUE(live);
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(SessionRecovery::directory())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
    ASSERT_TRUE(live->save(someEdits()));
    EXPECT_TRUE(SessionRecovery::abandonedSessions().empty());
}

TEST_F(Recovery, AbandonedSessionsComeNewestFirst) {
    for (const Edit& edit : {Edit{ReverseEdit{}}, Edit{FilterEdit{"Noir"}}}) {
        const int status = inChild([&edit] {
            std::unique_ptr<SessionRecovery> recovery = SessionRecovery::start(nullptr);
            if (!recovery || !recovery->save({testing::fourSecondClip(), {edit}})) {
                ::_exit(3);
            }
            ::_exit(0);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::vector<std::string> abandoned = SessionRecovery::abandonedSessions();
    ASSERT_EQ(abandoned.size(), 2u);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& [older, newer] : {std::pair{0, 1}, std::pair{1, 0}}) {
        std::filesystem::last_write_time(abandoned[older], now - std::chrono::hours(2));
        std::filesystem::last_write_time(abandoned[newer], now - std::chrono::hours(1));
        EXPECT_EQ(SessionRecovery::abandonedSessions(),
                  (std::vector<std::string>{abandoned[newer], abandoned[older]}));
    }
}

}  // namespace
}  // namespace velora::editing
