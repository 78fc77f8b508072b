#include "app/AppDelegate.h"

#include "app/StartViewController.h"
#include "editor/ClipCheck.h"
#include "editor/Preview.h"
#include "editor/VideoEditController.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"

namespace velora::app {

AppDelegate::AppDelegate(std::unique_ptr<editor::PreviewFactory> preview)
    : preview_(std::move(preview)), screens_(std::make_unique<ui::ScreenRegistry>()) {}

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
    // Until the home screen arrives, the start screen stands under its identifier.
    screens.registerScreen(ui::ScreenId::HomeViewController,
                           [&screens] { return std::make_unique<StartViewController>(screens); });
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
