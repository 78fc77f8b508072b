#include "app/AppDelegate.h"

#include "app/HomeViewController.h"
#include "editor/ClipCheck.h"
#include "editor/Preview.h"
#include "editor/VideoEditController.h"
#include "operations/WorkingFiles.h"
#include "platform/media-input/DesktopMediaSources.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"

namespace velora::app {

AppDelegate::AppDelegate(std::unique_ptr<editor::PreviewFactory> preview)
    : preview_(std::move(preview)),
      screens_(std::make_unique<ui::ScreenRegistry>()),
      settings_(std::make_unique<platform::Settings>()),
      opener_(std::make_unique<platform::UrlOpener>()),
      mediaSources_(std::make_unique<platform::DesktopMediaSources>(
          QString::fromStdString(applicationDataDirectory()) + QStringLiteral("/Recordings"))) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const LaunchOptions& options,
                                                           QString* refusal) {
    if (options.clipPath) {
        if (std::optional<QString> reason = editor::clipRefusal(*options.clipPath)) {
            *refusal = *reason;
            return false;
        }
    }
    window = std::make_unique<ui::MainWindow>();
    ui::ScreenRegistry& screens = *screens_;
    ui::MainWindow& mainWindow = *window;
    editor::PreviewFactory& preview = *preview_;
    screens.registerScreen(ui::ScreenId::HomeViewController, [this, &screens] {
        return std::make_unique<HomeViewController>(
            HomeServices{screens,
                         *mediaSources_,
                         {platform::mainBundleInfoDictionary(), platform::DeviceInfo::current(),
                          settings_->feedbackAddress(), *opener_},
                         *settings_,
                         *opener_});
    });
    screens.registerScreen(ui::ScreenId::VideoEditController, [&screens, &mainWindow, &preview] {
        return std::make_unique<editor::VideoEditController>(
            editor::EditorServices{screens, mainWindow.progressOverlay(), preview, {}});
    });

    std::unique_ptr<ui::ViewController> home =
        screens.instantiateViewControllerWithIdentifier(ui::ScreenId::HomeViewController);
    ui::ViewController& root = *home;
    window->setRootViewController(home.release());
    window->show();
    if (options.clipPath) {
        if (std::optional<QString> reason =
                editor::presentEditor(root, screens, *options.clipPath, false)) {
            *refusal = *reason;
            return false;
        }
    }
    return true;
}

}  // namespace velora::app
