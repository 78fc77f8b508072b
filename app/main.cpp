// velora [FILE]: the Velora application. With a clip or a project file (.velora), as a file
// manager's "Open with" passes it, Velora opens straight into the editor on it (a project with its
// edits applied); a file it cannot edit or read is refused with its message and exit code 2.
// Without a display it says so and exits with code 3 instead of letting the toolkit abort.

#include "app/AppDelegate.h"
#include "editor/PlayerPreview.h"
#include "media/LibraryLog.h"
#include "ui/Theme.h"

#include <Tracksew/Tracksew.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

using namespace velora;

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitRefusedClip = 2;
constexpr int kExitNoDisplay = 3;

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A platform was chosen explicitly, or a display server is named.
bool displayAvailable() {
    return hasEnvironment("QT_QPA_PLATFORM") || hasEnvironment("DISPLAY") ||
           hasEnvironment("WAYLAND_DISPLAY");
}

// Platforms that show nothing: no one would see a dialog there.
bool platformIsHeadless() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void refuse(const QString& reason) {
    std::fprintf(stderr, "velora: %s\n", qPrintable(reason));
    if (!platformIsHeadless()) {
        QMessageBox::critical(nullptr, QStringLiteral("Velora"), reason);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "velora: no display to show the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set). velora-cli changes a clip's speed without one.\n");
        return kExitNoDisplay;
    }
    ::media::quietLibraryLogUnlessDebugging();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velora"));
    // The version line names the Tracksew library loaded with Velora.
    QApplication::setApplicationVersion(
        QStringLiteral(VELORA_VERSION " (%1)").arg(QLatin1String(TracksewVersionString)));
    // The window's application id on Wayland: the desktop entry's name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELORA_APP_ID));
    // Tracksew's completions run on the Qt main loop.
    TracksewMainQueue::setDispatcher([&application](TracksewTask task) {
        QMetaObject::invokeMethod(&application, std::move(task), Qt::QueuedConnection);
    });
    ui::theme::apply(application);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velora changes a video's playback speed, and more."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("A video to open in the editor, or a Velora project (.velora) to open "
                       "there with its edits."),
        QStringLiteral("[file]"));
    const QCommandLineOption checkDisplay(
        QStringLiteral("check-display"),
        QStringLiteral("Start the window system's platform, then quit (exit code 0 when it "
                       "works)."));
    parser.addOption(checkDisplay);
    parser.process(application);
    if (parser.isSet(checkDisplay)) {
        return 0;
    }
    const QStringList clips = parser.positionalArguments();
    if (clips.size() > 1) {
        std::fprintf(stderr, "velora: give one video at most.\n%s", qPrintable(parser.helpText()));
        return kExitUsage;
    }

    app::LaunchOptions options;
    if (!clips.isEmpty()) {
        options.clipPath = clips.front();
    }
    app::AppDelegate delegate(std::make_unique<editor::PlayerPreviewFactory>());
    QString refusal;
    if (!delegate.applicationDidFinishLaunchingWithOptions(options, &refusal)) {
        refuse(refusal);
        return kExitRefusedClip;
    }
    return QApplication::exec();
}
