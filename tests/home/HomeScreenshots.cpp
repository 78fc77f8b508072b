// velora-home-screenshots DIR: the home screen at a tall (390 x 844) and a short (414 x 736)
// window, the feedback composer, the "configure your mail" alert, a refused pick, a refused
// project, the offer to restore an abandoned edit and the camera screen without a camera, each
// saved as a PNG of the screen around the window. For looking at under Xvfb: xvfb-run -a -s
// "-screen 0 1280x1024x24" velora-home-screenshots DIR

#include "TestDoubles.h"
#include "app/HomeViewController.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"
#include "platform/mail/FeedbackMail.h"
#include "platform/media-input/DesktopMediaSources.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/ClipMaker.h"

using namespace velora;

namespace {

// The screen where the window is, so that dialogs over it are in the picture too.
void saveShot(ui::MainWindow& window, const QDir& folder, const QString& name) {
    QTest::qWait(200);
    const QRect area = window.frameGeometry();
    const QPixmap shot =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    shot.save(folder.filePath(name + QStringLiteral(".png")));
    std::printf("%s\n", qPrintable(folder.filePath(name + QStringLiteral(".png"))));
}

void closeAlerts(QWidget& screen) {
    for (QMessageBox* alert : screen.findChildren<QMessageBox*>()) {
        alert->close();
    }
    QTest::qWait(50);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::theme::apply(app);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: velora-home-screenshots DIR\n");
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    folder.mkpath(QStringLiteral("."));
    ui::setAnimationsInstant(true);

    QTemporaryDir data;
    // The recovery folder (and every other data folder) inside the temporary one.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    auto links = std::make_shared<testing::DesktopLinks>();
    const platform::UrlOpener opener(testing::linkRecordingDesktop(links));
    const platform::Settings settings(data.filePath(QStringLiteral("Velora.conf")));
    testing::RecordingMediaSources pickers;
    platform::DesktopMediaSources camera(data.filePath(QStringLiteral("Recordings")), data.path(),
                                         [] { return QList<QCameraDevice>(); });
    ui::ScreenRegistry screens;
    platform::DeviceInfo device = platform::DeviceInfo::current();
    const app::HomeServices services{
        screens,
        pickers,
        {platform::mainBundleInfoDictionary(), device, settings.feedbackAddress(), opener},
        settings,
        opener};

    ui::MainWindow window;
    auto* home = new app::HomeViewController(services);
    window.setRootViewController(home);
    window.resize(390, 844);
    window.move(40, 40);
    window.show();
    saveShot(window, folder, QStringLiteral("home-844"));

    QTest::mouseClick(home->mailButton, Qt::LeftButton);
    saveShot(window, folder, QStringLiteral("composer"));
    home->dismissViewController(false);

    links->hasMailHandler = false;
    QTest::mouseClick(home->mailButton, Qt::LeftButton);
    saveShot(window, folder, QStringLiteral("mail-alert"));
    closeAlerts(*home);

    QTest::mouseClick(home->libraryButton, Qt::LeftButton);
    pickers.pick(QUrl::fromLocalFile(data.filePath(QStringLiteral("Holiday.mp4"))));
    saveShot(window, folder, QStringLiteral("refused-pick"));
    closeAlerts(*home);

    const std::string project = data.filePath(QStringLiteral("Holiday edits.velora")).toStdString();
    std::ofstream(project) << R"({"velora": 1, "source": "Holiday.mp4", "edits": []})";
    QTest::mouseClick(home->projectButton, Qt::LeftButton);
    pickers.pick(QUrl::fromLocalFile(QString::fromStdString(project)));
    saveShot(window, folder, QStringLiteral("refused-project"));
    closeAlerts(*home);

    // What a session killed while editing leaves: its list, and a lock no process holds.
    const std::string clip = data.filePath(QStringLiteral("Beach day.mp4")).toStdString();
    fixtures::makeClip(clip, fixtures::ClipSpec{});
    const std::string recovery = editing::SessionRecovery::directory();
    std::filesystem::create_directories(recovery);
    std::ofstream(recovery + "session-killed.lock");
    std::ofstream(recovery + "session-killed.velora") << editing::projectJson(
        {clip, {editing::SpeedEdit{0.5}, editing::FilterEdit{"Noir"}, editing::ReverseEdit{}}});
    home->offerRestore();
    saveShot(window, folder, QStringLiteral("restore-offer"));
    closeAlerts(*home);

    window.resize(414, 736);
    saveShot(window, folder, QStringLiteral("home-736"));

    platform::PickerRequest request;
    request.sourceType = platform::ImagePickerSourceType::camera;
    request.cameraDevice = platform::ImagePickerCameraDevice::front;
    camera.open(request, *home, false, [](std::optional<platform::MediaInfo>) {});
    saveShot(window, folder, QStringLiteral("camera-none"));
    camera.close(false, {});
    return 0;
}
