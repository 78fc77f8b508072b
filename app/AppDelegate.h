#pragma once
// Velora's application delegate: at launch it makes the one window, registers the screens and
// shows the home screen, with the editor straight away over it on a clip given at launch. It
// keeps the services the screens share. GUI thread only.

#include <QString>

#include <memory>
#include <optional>

namespace velora::editor {
class PreviewFactory;
}
namespace velora::platform {
class DesktopMediaSources;
class Settings;
class UrlOpener;
}  // namespace velora::platform
namespace velora::ui {
class MainWindow;
class ScreenRegistry;
}  // namespace velora::ui

namespace velora::app {

struct LaunchOptions {
    // A video to open in the editor ("Open with" in a file manager, or `velora CLIP`).
    std::optional<QString> clipPath;
};

class AppDelegate {
  public:
    explicit AppDelegate(std::unique_ptr<editor::PreviewFactory> preview);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Builds and shows the window. With a clip, opens the editor on it over the home screen; a
    // clip that cannot be edited is refused: false, with the reason in `refusal`, and no window.
    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options, QString* refusal);

    // The application's window; set at launch.
    std::unique_ptr<ui::MainWindow> window;
    const ui::ScreenRegistry& screens() const { return *screens_; }

  private:
    std::unique_ptr<editor::PreviewFactory> preview_;
    std::unique_ptr<ui::ScreenRegistry> screens_;
    std::unique_ptr<platform::Settings> settings_;
    std::unique_ptr<platform::UrlOpener> opener_;
    std::unique_ptr<platform::DesktopMediaSources> mediaSources_;  // camera and Videos folder
};

}  // namespace velora::app
