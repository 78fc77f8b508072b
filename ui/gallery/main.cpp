// velora-ui-gallery [--screenshots DIR]: the screen layer with Velora's artwork. With
// --screenshots it walks through home, editor, speed panel and overlay (with and without a
// render's progress and Cancel), saves one PNG of the window for each and quits.

#include "GalleryScreens.h"

#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

using namespace velora;

namespace {

// Pending events are processed first, so layout and paint changes from the previous step reach the
// grabbed picture.
void saveShot(ui::MainWindow& window, const QDir& folder, const QString& name) {
    QApplication::processEvents();
    window.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

// The steps build on each other, so their order matters: the editor can be fetched as the top
// screen only after home has opened it. The reference casts throw std::bad_cast if another screen
// is found.
void takeScreenshots(ui::MainWindow& window, const QDir& folder) {
    ui::setAnimationsInstant(true);
    auto& home = dynamic_cast<gallery::HomePreviewScreen&>(*window.rootViewController());
    saveShot(window, folder, QStringLiteral("home"));
    home.openEditor(false);
    auto& editor = dynamic_cast<gallery::EditorPreviewScreen&>(*window.topViewController());
    saveShot(window, folder, QStringLiteral("editor"));
    editor.openSpeedPanel();
    saveShot(window, folder, QStringLiteral("speed-panel"));
    editor.selectSpeed(1);
    saveShot(window, folder, QStringLiteral("overlay"));
    // Progress is a constant 0.42, so the bar does not depend on timing, and the second callback
    // does nothing.
    window.progressOverlay().show(QStringLiteral("Please wait..."), {[] { return 0.42f; }, [] {}});
    saveShot(window, folder, QStringLiteral("overlay-progress"));
    window.progressOverlay().dismiss();
    saveShot(window, folder, QStringLiteral("speed-selected"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::theme::apply(app);
    ui::MainWindow window;
    window.setRootViewController(new gallery::HomePreviewScreen(window.progressOverlay()));
    window.show();

    const QStringList arguments = app.arguments();
    const qsizetype flag = arguments.indexOf(QStringLiteral("--screenshots"));
    // Without a folder after the flag the gallery just runs normally. With the flag at index 1 and
    // three arguments, 2 < 3 holds and the folder is argument 2.
    if (flag >= 0 && flag + 1 < arguments.size()) {
        // Fires only once exec() is running, after the window has been shown.
        QTimer::singleShot(300, &window, [&window, folder = QDir(arguments.at(flag + 1))] {
            folder.mkpath(QStringLiteral("."));
            takeScreenshots(window, folder);
            QApplication::quit();
        });
    }
    return app.exec();
}
