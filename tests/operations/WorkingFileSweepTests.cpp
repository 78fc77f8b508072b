// The sweep of working files nothing can reach: which files of a Documents folder go and which
// stay, with one held open by another process and a partial file of an ended render.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "operations/WorkingFileSweep.h"
#include "tests/support/ClipReader.h"

namespace velora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SweptFile {
    const char* path;  // inside Documents
    bool goes;
    bool recent = false;    // changed just now
    bool heldOpen = false;  // open in another process
    bool kept = false;      // named by the caller
};

const SweptFile sweptFiles[] = {
    {"EffectVideo1111.m4v", true},
    {"EffectVideo2222.m4v", false, false, false, true},  // the current clip
    {"EffectVideo3333.m4v", false, false, true},         // another editor shows it
    {"EffectVideo4444.m4v", false, true},                // a render of another process just made it
    {".SpeedVideo.m4v.partial-Ab12Cd", true},            // at top level too
    {"SpeedVideo/.SpeedVideo.m4v.partial-Xy34Zw", true},
    {"SpeedVideo/.SpeedVideo.m4v.partial-Qr56St", false, false, true},  // a render under way
    {"output/.1.mp4.partial-Lm78No", false, true},
    // The working files under fixed names, the user's own and what only looks alike stay.
    {"SpeedVideo/SpeedVideo.m4v", false},
    {"SpeedVideo/SpeedSource.m4v", false},
    {"output/1.mp4", false},
    {"newVideo.mp4", false},
    {"FinalVideo.mp4", false},
    {"EditHistory/editor-1/EffectVideo5555.m4v", false},
    {"holiday.mp4", false},
};

TEST(WorkingFileSweepTest, RemovesWhatNothingCanReachAndKeepsTheRest) {
    fixtures::ScratchDir scratch;
    const fs::path documents = fs::path(scratch.path()) / "Documents";
    SweepOptions options;
    options.settle = 60s;
    std::vector<int> heldOpen;
    for (const SweptFile& row : sweptFiles) {
        const fs::path file = documents / row.path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "picture data";
        if (!row.recent) {
            fs::last_write_time(file, fs::file_time_type::clock::now() - 10min);
        }
        if (row.kept) {
            options.keep.push_back(file);
        }
        if (row.heldOpen) {
            heldOpen.push_back(::open(file.c_str(), O_RDONLY));
        }
    }
    // Another process holds the files open, as an editor's preview or a render does.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    for (const int fd : heldOpen) {
        ::close(fd);  // only the other process holds them now
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    std::vector<fs::path> removed = sweepUnreachableWorkingFiles(documents, options);

    (void)!::write(release[1], &byte, 1);
    ::waitpid(holder, nullptr, 0);
    for (const SweptFile& row : sweptFiles) {
        const fs::path file = documents / row.path;
        EXPECT_EQ(fs::exists(file), !row.goes) << row.path;
        const bool reported = std::find_if(removed.begin(), removed.end(), [&](const fs::path& p) {
                                  return p.filename() == file.filename();
                              }) != removed.end();
        EXPECT_EQ(reported, row.goes) << row.path;
    }

    // Once its holder has ended, the render's partial file goes too.
    const fs::path underWay = documents / "SpeedVideo/.SpeedVideo.m4v.partial-Qr56St";
    sweepUnreachableWorkingFiles(documents, options);
    EXPECT_FALSE(fs::exists(underWay));
    EXPECT_TRUE(fs::exists(documents / "SpeedVideo/SpeedVideo.m4v"));
}

TEST(WorkingFileSweepTest, AMissingFolderIsNothingToSweep) {
    fixtures::ScratchDir scratch;
    EXPECT_TRUE(sweepUnreachableWorkingFiles(fs::path(scratch.path()) / "none").empty());
}

}  // namespace
}  // namespace velora
