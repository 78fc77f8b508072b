// velora-screenshots DIR CLIP: walks the real application through its screens on CLIP — home
// screen, editor, speed panel, each speed tapped (played at once, not applied yet), the Smooth
// switch on and off, the applied speed rendering behind the screen (Save's thin bar), the curve
// view with a preset playing, the trim panel before and after moving its thumbs, the trimmed clip,
// the reverse overlay, the filter panel, its preview and render, the trim panel again, the music
// choices, the music catalogue with a track playing, music under the clip, that edit undone (the
// top bar's undo and redo both offered), Save while a smooth slow motion renders (waiting under the
// overlay), the result screen — and saves a PNG of the window for each
// into DIR; then the editor with its panels, the result screen and the home screen again in desktop
// windows of 800 x 600, 1280 x 800 and 1920 x 1080 ("editor-1280x800.png", ...), the music
// catalogue among them; then, at 1280 x 800, Save project, the question leaving with unsaved edits
// asks, and the project opened again. Its settings and photo library live in DIR too. For looking
// at the screens under Xvfb (a screen of 1920 x 1080 or more). Not
// installed.

#include "app/AppDelegate.h"
#include "controls/RangeSlider.h"
#include "editor/BackgroundRender.h"
#include "editor/ClipCheck.h"
#include "editor/PlayerPreview.h"
#include "editor/VideoEditController.h"
#include "editor/curve/CurveTool.h"
#include "media/LibraryLog.h"
#include "music/MusicViewController.h"
#include "music/tableViewCell.h"
#include "platform/services/Settings.h"
#include "result/RateShareController.h"
#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velora;

namespace {

// One step of the walk: once `ready` holds (checked every 50 ms) and `settleMs` more have passed,
// `run` runs.
struct Step {
    int settleMs;
    std::function<void()> run;
    std::function<bool()> ready = [] { return true; };
};

// Runs the steps one after the other on the event loop, then quits.
void runSteps(std::shared_ptr<std::vector<Step>> steps, size_t next = 0) {
    if (next == steps->size()) {
        QApplication::quit();
        return;
    }
    if (!(*steps)[next].ready()) {
        QTimer::singleShot(50, [steps, next] { runSteps(steps, next); });
        return;
    }
    QTimer::singleShot((*steps)[next].settleMs, [steps, next] {
        (*steps)[next].run();
        runSteps(steps, next + 1);
    });
}

// Drags the trim slider's `lower` or upper thumb by `dx` points, as a finger would.
void dragThumb(RangeSlider* slider, bool lower, int dx) {
    const double value = lower ? slider->lowerValue() : slider->upperValue();
    QPointF at(slider->positionForValue(value), slider->height() / 2.0);
    auto send = [slider](QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, slider->mapToGlobal(point), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int step = 0; step < 10; ++step) {
        at.rx() += dx / 10.0;
        send(QEvent::MouseMove, at, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
    ::media::quietLibraryLogUnlessDebugging();
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: velora-screenshots DIR CLIP\n");
        return 1;
    }
    const QDir folder(arguments.at(1));
    folder.mkpath(QStringLiteral("."));
    const QString clip = arguments.at(2);
    ui::theme::apply(application);

    const QString settingsPath = folder.filePath(QStringLiteral("Velora.conf"));
    {
        QSettings file(settingsPath, QSettings::IniFormat);
        file.setValue(QStringLiteral("photoLibrary/folder"),
                      folder.filePath(QStringLiteral("Photos")));
    }
    platform::Settings(settingsPath)
        .setPhotoLibraryAuthorization(platform::PhotoAuthorization::Authorized);
    app::AppDelegate delegate(std::make_unique<editor::PlayerPreviewFactory>(), settingsPath);
    QString refusal;
    if (!delegate.applicationDidFinishLaunchingWithOptions({}, &refusal)) {
        std::fprintf(stderr, "velora-screenshots: %s\n", qPrintable(refusal));
        return 2;
    }
    ui::MainWindow& window = *delegate.window;
    auto shot = [&window, folder](const char* name) {
        window.grab().save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    auto editor = [&window] {
        return dynamic_cast<editor::VideoEditController*>(window.topViewController());
    };
    auto speedButton = [editor](int tag) {
        for (auto* button : editor()->speedScrollView->widget()->findChildren<ui::ToolButton*>()) {
            if (button->tag() == tag) {
                return button;
            }
        }
        return static_cast<ui::ToolButton*>(nullptr);
    };
    auto filterButton = [editor](int tag) {
        for (auto* button : editor()->filterScrollView->widget()->findChildren<ui::ToolButton*>()) {
            if (button->tag() == tag) {
                return button;
            }
        }
        return static_cast<ui::ToolButton*>(nullptr);
    };
    // Nothing under the overlay and no render behind the screen.
    auto rendered = [&window, editor] {
        return !window.progressOverlay().isShown() &&
               (editor() == nullptr || !editor()->backgroundRender().isBusy());
    };
    auto catalogueRow = [&window](int row) {
        auto& catalogue = dynamic_cast<MusicViewController&>(*window.topViewController());
        return dynamic_cast<tableViewCell*>(catalogue.tableView->cellForRowAtIndexPath(row));
    };
    auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
        {500, [&] { shot("home"); }},
        {0,
         [&] {
             if (auto reason = editor::presentEditor(*window.rootViewController(),
                                                     delegate.screens(), clip, false)) {
                 std::fprintf(stderr, "velora-screenshots: %s\n", qPrintable(*reason));
                 QApplication::exit(2);
             }
         }},
        {1500, [&] { shot("editor"); }},
        {0, [&] { editor()->speedBtnAction(editor()->speedBtn); }},
        {900, [&] { shot("speed-panel"); }},
    });
    // Each speed tapped: the list with it plays at once, marked as not applied, no overlay.
    const char* const speedNames[] = {"0.25", "0.50", "0.75", "1.0", "1.25", "1.50", "1.75", "2.0"};
    for (int tag = 0; tag < 8; ++tag) {
        const std::string name = std::string("speed-tap-") + speedNames[tag];
        steps->insert(steps->end(),
                      {
                          {0,
                           [&, tag] {
                               editor()->speedScrollView->ensureWidgetVisible(speedButton(tag));
                               speedButton(tag)->click();
                           }},
                          {700, [shot, name] { shot(name.c_str()); }},
                      });
    }
    auto smoothSwitch = [editor] {
        return editor()->speedView->findChild<QAbstractButton*>(QStringLiteral("speedSmooth"));
    };
    steps->insert(
        steps->end(),
        {
            // Smooth on and off again at 0.25: the preview follows each time, nothing renders.
            {0, [&] { speedButton(0)->click(); }},
            {0, [&] { smoothSwitch()->click(); }},
            {900, [&] { shot("speed-smooth-on"); }},
            {0, [&] { smoothSwitch()->click(); }},
            {900, [&] { shot("speed-smooth-off"); }},
            {0, [&] { speedButton(1)->click(); }},
            {900, [&] { shot("speed-result"); }},
            // Apply renders the pending speed.
            {0, [&] { editor()->speedCancel(nullptr); }},
            {150, [&] { shot("speed-applied-rendering"); }},
            {700, [&] { shot("applied"); }, rendered},
            {0, [&] { editor()->speedBtnAction(editor()->speedBtn); }},
            {600, [&] { speedButton(editor::curve::kCurveEntryTag)->click(); }},
            {600, [&] { shot("curve-view"); }},
            {0,
             [&] {
                 dynamic_cast<QAbstractButton*>(editor()->findChild<QWidget*>("curvePreset-pulse"))
                     ->click();
             }},
            {400, [&] { shot("curve-preset"); }},
            {1200, [&] { shot("curve-result"); }},
            {0, [&] { editor()->findChild<QPushButton*>("curveDiscard")->click(); }},
            {700, [&] { shot("curve-discarded"); }},
            {0, [&] { editor()->trimBtnAction(editor()->trimBtn); }},
            {900, [&] { shot("trim-panel"); }},
            {0, [&] { dragThumb(editor()->rangSlider, true, 60); }},
            {0, [&] { dragThumb(editor()->rangSlider, false, -90); }},
            {600, [&] { shot("trim-range"); }},
            {0, [&] { editor()->trimViewDone(nullptr); }},
            {150, [&] { shot("trim-rendering"); }},
            {700, [&] { shot("trimmed"); }, rendered},
            {0, [&] { editor()->reverseBtnAction(editor()->reverseBtn); }},
            {300, [&] { shot("reverse-rendering"); }},
            {1500, [&] { shot("reversed"); }, rendered},
            {0, [&] { editor()->filterBtnAction(editor()->filterBtn); }},
            {900, [&] { shot("filter-panel"); }},
            {0,
             [&] {
                 editor()->filterScrollView->ensureWidgetVisible(filterButton(5));
                 filterButton(5)->click();  // Noir
             }},
            {900, [&] { shot("filter-preview"); }},
            {0, [&] { editor()->player->play(); }},
            {700, [&] { shot("filter-preview-playing"); }},
            {0, [&] { editor()->filterDone(nullptr); }},
            {150, [&] { shot("filter-rendering"); }},
            {1500, [&] { shot("filter-result"); }, rendered},
            {0, [&] { editor()->trimBtnAction(editor()->trimBtn); }},
            {900, [&] { shot("trim-again"); }},
            {0, [&] { editor()->trimViewCancel(nullptr); }},
            {0, [&] { editor()->musicBtnAction(editor()->musicBtn); }},
            {300, [&] { shot("music-choices"); }},
            {0, [&] { editor()->musicBtnAction(ui::viewWithTag(editor()->musicToolView, 101)); }},
            {800, [&] { shot("music-catalogue"); }},
            {0, [&] { catalogueRow(0)->tapped(); }},
            {600, [&] { shot("music-catalogue-playing"); }},
            {0, [&] { catalogueRow(0)->startMusicBtn->click(); }},
            {150, [&] { shot("music-rendering"); }},
            {1500, [&] { shot("music-result"); }, rendered},
            {0, [&] { editor()->undoEdit(); }},
            {700, [&] { shot("undone"); }},
            {0, [&] { editor()->redoEdit(); }},
            // Save while a render runs: smooth 0.25 applied, then Save waits under the overlay.
            {700, [&] { editor()->speedBtnAction(editor()->speedBtn); }, rendered},
            {600,
             [&] {
                 editor()->speedScrollView->ensureWidgetVisible(speedButton(0));
                 speedButton(0)->click();
                 smoothSwitch()->click();
             }},
            {900, [&] { editor()->speedCancel(nullptr); }},
            {300, [&] { shot("smooth-rendering"); }},
            {0, [&] { editor()->save(editor()->saveBtn); }},
            {400, [&] { shot("save-waiting"); }},
            {0, [] {}, [&window] { return !window.progressOverlay().isShown(); }},
            {1200, [&] { shot("result"); }},
        });
    // The same screens in desktop windows: a small landscape one and a large one.
    auto result = [&window] {
        return dynamic_cast<result::RateShareController*>(window.topViewController());
    };
    steps->push_back({0, [&] { result()->backClick(nullptr); }});
    steps->push_back({0, [&] { smoothSwitch()->setChecked(false); }});
    for (const QSize size : {QSize(800, 600), QSize(1280, 800), QSize(1920, 1080)}) {
        const std::string suffix =
            "-" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        auto sizedShot = [shot, suffix](const char* name) { shot((name + suffix).c_str()); };
        steps->insert(
            steps->end(),
            {
                {600, [&window, size] { window.resize(size); }},
                {900, [sizedShot] { sizedShot("editor"); }},
                {0, [&] { editor()->speedBtnAction(editor()->speedBtn); }},
                {900, [sizedShot] { sizedShot("speed-panel"); }},
                {0, [&] { speedButton(1)->click(); }},
                {900, [sizedShot] { sizedShot("speed-tap"); }},
                {0, [&] { editor()->spdCancel(nullptr); }},
                {0, [&] { editor()->filterBtnAction(editor()->filterBtn); }},
                {900, [sizedShot] { sizedShot("filter-panel"); }},
                {0,
                 [&] {
                     filterButton(0)->click();  // the original: closing renders nothing
                     editor()->filterDone(nullptr);
                 }},
                {0, [&] { editor()->trimBtnAction(editor()->trimBtn); }},
                {900, [sizedShot] { sizedShot("trim-panel"); }},
                {0, [&] { editor()->trimViewCancel(nullptr); }},
                {0, [&] { editor()->musicBtnAction(editor()->musicBtn); }},
                {400, [sizedShot] { sizedShot("music-choices"); }},
                {0,
                 [&] { editor()->musicBtnAction(ui::viewWithTag(editor()->musicToolView, 101)); }},
                {800, [sizedShot] { sizedShot("music-catalogue"); }},
                {0,
                 [&window] {
                     dynamic_cast<MusicViewController*>(window.topViewController())
                         ->backBtn(nullptr);
                 }},
                {800, [&] { editor()->musicToolView->hide(); }},
                {0, [&] { editor()->save(editor()->saveBtn); }},
                {1200, [sizedShot] { sizedShot("result"); }},
                {0, [&] { result()->backClick(nullptr); }},
            });
    }
    // The edit list: Save project, an edit after it and the question Back asks, the project
    // opened again with its list rendered from the original.
    const QString project = folder.filePath(QStringLiteral("walk.velora"));
    auto question = [editor] { return editor()->findChild<QMessageBox*>(); };
    steps->insert(
        steps->end(),
        {
            {0, [&window] { window.resize(1280, 800); }},
            {600, [&] { editor()->saveProjectAction(); }},
            {900,
             [&, folder] {
                 // The dialog is a window of its own: saved beside the window's picture.
                 editor()->projectDialog->grab().save(
                     folder.filePath(QStringLiteral("save-project-dialog.png")));
             }},
            {0,
             [&, project] {
                 editor()->projectDialog->reject();
                 editor()->saveProjectTo(project);
             }},
            {400, [shot] { shot("project-saved-1280x800"); }},
            {0, [&] { editor()->reverseBtnAction(editor()->reverseBtn); }},
            {900, [shot] { shot("after-project-edit-1280x800"); }, rendered},
            {0, [&] { editor()->backBtn(nullptr); }},
            {600,
             [&, folder] {
                 question()->grab().save(folder.filePath(QStringLiteral("leave-question.png")));
             }},
            {0, [&] { question()->findChild<QPushButton*>("leaveDiscard")->click(); }},
            {900, [shot] { shot("home-after-discard-1280x800"); }},
            {0,
             [&, project] {
                 if (auto reason = editor::presentProject(*window.rootViewController(),
                                                          delegate.screens(), project, false)) {
                     std::fprintf(stderr, "velora-screenshots: %s\n", qPrintable(*reason));
                 }
             }},
            {200, [shot] { shot("project-opening-1280x800"); }},
            {1500, [shot] { shot("project-reopened-1280x800"); }, rendered},
        });
    steps->insert(steps->end(), {
                                    {600, [&] { editor()->backBtn(nullptr); }},
                                    {0, [&window] { window.resize(1920, 1080); }},
                                    {900, [shot] { shot("home-1920x1080"); }},
                                    {0, [&window] { window.resize(1280, 800); }},
                                    {600, [shot] { shot("home-1280x800"); }},
                                    {0, [&window] { window.resize(800, 600); }},
                                    {600, [shot] { shot("home-800x600"); }},
                                });
    runSteps(steps);
    return QApplication::exec();
}
