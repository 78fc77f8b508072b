#pragma once
// What an editor needs from the application: the screens it presents, the window's progress
// overlay and the preview player. The application passes its own; tests pass theirs.

namespace velora::ui {
class ProgressOverlay;
class ScreenRegistry;
}  // namespace velora::ui

namespace velora::editor {

class PreviewFactory;

struct EditorServices {
    const ui::ScreenRegistry& screens;
    ui::ProgressOverlay& overlay;
    PreviewFactory& preview;
};

}  // namespace velora::editor
