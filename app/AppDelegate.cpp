/*
 * Checks what the launch was given, then builds the window around it. A project is read or a clip
 * tested first, so a file refused there ends the launch before any window exists. After that the
 * screens are registered as factories, the home screen becomes the root, and the editor or the
 * restore offer goes over it. The factories hold references to services this object owns, so the
 * screens must be gone before those services are.
 */
#include "app/AppDelegate.h"

#include "app/DropOpener.h"
#include "app/HomeViewController.h"
#include "editing/ProjectFile.h"
#include "editor/ClipCheck.h"
#include "editor/Preview.h"
#include "editor/VideoEditController.h"
#include "music/MusicViewController.h"
#include "music/ResourceBundle.h"
#include "operations/WorkingFiles.h"
#include "result/ResultScreen.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"

namespace velora::app {

namespace {

// The editor's save hands its current clip to the result screen.
bool handOverToResult(ui::ViewController& screen, const QUrl& movie) {
    // The screen arrives as the base type. Anything but the result screen is left untouched and
    // answered with false.
    auto* resultScreen = dynamic_cast<result::RateShareController*>(&screen);
    if (resultScreen == nullptr) {
        return false;
    }
    resultScreen->sharevideoURL = movie;
    resultScreen->isVideo = true;
    return true;
}

}  // namespace

// photoLibrary_ is built from settings_, so settings_ must stay declared before it in the class:
// members are initialised in declaration order, whatever order this list has.
AppDelegate::AppDelegate(std::unique_ptr<editor::PreviewFactory> preview,
                         const QString& settingsFilePath)
    : preview_(std::move(preview)),
      settings_(settingsFilePath),
      photoLibrary_(settings_),
      mediaSources_(QString::fromStdString(applicationDataDirectory()) +
                    QStringLiteral("/Recordings")),
      screens_(std::make_unique<ui::ScreenRegistry>()) {}

// window is the first member declared and would otherwise be destroyed last, after settings_,
// photoLibrary_ and the rest.
AppDelegate::~AppDelegate() {
    // The screens go first: they use the services below.
    window.reset();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const LaunchOptions& options,
                                                           QString* refusal) {
    std::optional<editing::EditList> project;
    if (options.clipPath && editor::isProjectFile(*options.clipPath)) {
        std::string error;
        // The list read here is the one presented at the end, so the launch does not read the file
        // twice.
        project = editing::readProject(options.clipPath->toStdString(), &error);
        if (!project) {
            *refusal = QString::fromStdString(error);
            return false;
        }
    } else if (options.clipPath) {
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
                         mediaSources_,
                         {platform::mainBundleInfoDictionary(), platform::DeviceInfo::current(),
                          settings_.feedbackAddress(), urlOpener_},
                         settings_,
                         urlOpener_});
    });
    // The captures refer to the objects behind these local references, not to the locals, so the
    // factory still works after this method returns, as long as window, screens_ and preview_ hold
    // the same objects.
    screens.registerScreen(ui::ScreenId::VideoEditController, [&screens, &mainWindow, &preview] {
        return std::make_unique<editor::VideoEditController>(editor::EditorServices{
            screens, mainWindow.progressOverlay(), preview, handOverToResult});
    });
    result::registerResultScreen(screens, {settings_, photoLibrary_, urlOpener_, {}});
    screens.registerScreen(ui::ScreenId::MusicViewController, [] {
        return std::make_unique<MusicViewController>(ResourceBundle::mainBundle());
    });

    std::unique_ptr<ui::ViewController> home =
        screens.instantiateViewControllerWithIdentifier(ui::ScreenId::HomeViewController);
    // Taken before release() empties home; the editor is presented over this reference below.
    ui::ViewController& root = *home;
    window->setRootViewController(home.release());
    dropOpener_ = new DropOpener(*window);
    window->show();
    std::optional<QString> reason;
    if (project) {
        reason = editor::presentEditList(root, screens, *project, false);
    } else if (options.clipPath) {
        reason = editor::presentEditor(root, screens, *options.clipPath, false);
    } else if (auto* homeScreen = dynamic_cast<HomeViewController*>(&root)) {
        // Reached only when no file was given. The result is ignored because having nothing to
        // restore is no failure.
        homeScreen->offerRestore();
    }
    if (reason) {
        *refusal = *reason;
        return false;
    }
    return true;
}

}  // namespace velora::app
