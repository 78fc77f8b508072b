#pragma once
// What an editor needs from the application: the screens it presents, the window's progress
// overlay and the preview player. The application passes its own; tests pass theirs.

#include <QUrl>

#include <functional>

namespace velora::ui {
class ProgressOverlay;
class ScreenRegistry;
class ViewController;
}  // namespace velora::ui

namespace velora::editor {

class PreviewFactory;

// Gives the screen made from "RateShareController" the movie to show: its `sharevideoURL` :=
// `movie`, `isVideo` := true. False when the screen is not one that takes a movie.
using ResultHandOver = std::function<bool(ui::ViewController& resultScreen, const QUrl& movie)>;

struct EditorServices {
    const ui::ScreenRegistry& screens;
    ui::ProgressOverlay& overlay;
    PreviewFactory& preview;
    ResultHandOver handOverToResult;
};

}  // namespace velora::editor
