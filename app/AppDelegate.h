#pragma once
// Velora's application delegate: at launch it makes the one window, registers the screens and
// shows the home screen, with the editor straight away over it on a clip or project given at
// launch, or else the offer to restore an edit a crash left unsaved. It
// keeps the services the screens share (settings, photo library, URL opener, the camera and
// Videos folder pickers, preview player). GUI thread only; make it after the QApplication.

#include "platform/media-input/DesktopMediaSources.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"

#include <QString>

#include <memory>
#include <optional>

namespace velora::editor {
class PreviewFactory;
}
namespace velora::ui {
class MainWindow;
class ScreenRegistry;
}  // namespace velora::ui

namespace velora::app {

struct LaunchOptions {
    // A video to open in the editor, or a project (.velora) to open there with its edits
    // ("Open with" in a file manager, or `velora FILE`).
    std::optional<QString> clipPath;
};

class DropOpener;

class AppDelegate {
  public:
    // `settingsFilePath`: Velora's settings file (the photo library's folder and permission, ...).
    explicit AppDelegate(std::unique_ptr<editor::PreviewFactory> preview,
                         const QString& settingsFilePath = platform::Settings::defaultFilePath());
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Builds and shows the window. With a clip or project, opens the editor on it over the home
    // screen; a clip that cannot be edited or a project that cannot be read is refused: false,
    // with the reason in `refusal`, and no window. Without one, the home screen offers back an
    // abandoned session's edits, if there is one.
    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options, QString* refusal);

    // The application's window; set at launch.
    std::unique_ptr<ui::MainWindow> window;
    const ui::ScreenRegistry& screens() const { return *screens_; }
    // Opens movies dropped on the window; made with it.
    DropOpener* dropOpener() const { return dropOpener_; }

  private:
    std::unique_ptr<editor::PreviewFactory> preview_;
    platform::Settings settings_;
    platform::PhotoLibrary photoLibrary_;
    platform::UrlOpener urlOpener_;
    platform::DesktopMediaSources mediaSources_;  // recordings go into the data folder
    std::unique_ptr<ui::ScreenRegistry> screens_;
    DropOpener* dropOpener_ = nullptr;  // a child of the window
};

}  // namespace velora::app
