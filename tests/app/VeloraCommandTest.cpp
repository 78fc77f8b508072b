// The `velora` executable: clips and projects it refuses (message on stderr, exit code 2), usage
// errors, and a machine without a display (a clear line and exit code 3, never a toolkit abort).

#include "support/ClipMaker.h"
#include "support/ClipReader.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fstream>

namespace velora::app {
namespace {

// Starts the built program as a child process and judges it as a shell would, by its exit code and
// what it writes to standard error. A test picks the environment, runVelora waits for the program
// to end, and the result comes back in this struct. The initial exit code of -1 stands for a run
// that crashed or had to be killed, so it matches none of the codes the tests expect.
struct VeloraRun {
    int exitCode = -1;
    QString standardError;
};

VeloraRun runVelora(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess velora;
    velora.setProcessEnvironment(environment);
    velora.start(QStringLiteral(VELORA_EXECUTABLE), arguments);
    if (!velora.waitForFinished(60000)) {
        velora.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed. The caller
        // then gets the default result, with -1 and no text.
        velora.waitForFinished();
        return {};
    }
    VeloraRun run;
    // An exit code means something only after a normal exit. A toolkit abort therefore stays at -1
    // and cannot be taken for the 3 of a missing display.
    if (velora.exitStatus() == QProcess::NormalExit) {
        run.exitCode = velora.exitCode();
    }
    run.standardError = QString::fromUtf8(velora.readAllStandardError());
    return run;
}

// Starts from the full system environment, so that variables such as library paths survive, and
// replaces just two: Qt's offscreen platform needs no display, and the data folder moves into
// scratch.
QProcessEnvironment offscreen(const fixtures::ScratchDir& scratch) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromStdString(scratch.file("data")));
    return environment;
}

TEST(VeloraCommandTest, RefusesWhatItCannotEditWithAMessageAndExitCodeTwo) {
    fixtures::ScratchDir scratch;
    const std::string text = scratch.file("notes.mp4");
    std::ofstream(text) << "not a movie";
    fixtures::ClipSpec soundOnly;
    soundOnly.withVideo = false;
    const std::string sound = scratch.file("sound.m4a");
    fixtures::makeClip(sound, soundOnly);
    const std::string notJson = scratch.file("bad.velora");
    std::ofstream(notJson) << "{\"velora\": 1,";

    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    // Two files at once is a usage error with code 1, although each would be refused with 2 by
    // itself; the count is what gets reported.
    const Case cases[] = {
        {{QString::fromStdString(scratch.file("missing.mp4"))}, 2, "does not exist"},
        {{QString::fromStdString(text)}, 2, "is not a video Velora can open"},
        {{QString::fromStdString(sound)}, 2, "has no picture"},
        {{QString::fromStdString(text), QString::fromStdString(sound)}, 1, "one video at most"},
        {{QString::fromStdString(notJson)}, 2, "is not a Velora project: it is not valid JSON"},
        {{QString::fromStdString(scratch.file("gone.velora"))}, 2, "there is no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const VeloraRun run = runVelora(c.arguments, offscreen(scratch));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.standardError.contains(QString::fromLatin1(c.message)))
            << run.standardError.toStdString();
    }
}

TEST(VeloraCommandTest, WithoutADisplayItSaysSoInsteadOfAborting) {
    fixtures::ScratchDir scratch;
    QProcessEnvironment environment = offscreen(scratch);
    // The offscreen choice has to go too, or Qt would start without needing a display. Without the
    // other two it finds neither an X11 nor a Wayland server.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    const VeloraRun run = runVelora({}, environment);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.standardError.contains("no display")) << run.standardError.toStdString();

    // With a platform that starts, the display check passes.
    EXPECT_EQ(runVelora({QStringLiteral("--check-display")}, offscreen(scratch)).exitCode, 0);
}

}  // namespace
}  // namespace velora::app
