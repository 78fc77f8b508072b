#pragma once
// Whether a file can be opened in the editor, and opening it there. The editor only ever starts
// on a clip that exists, is a movie Velora can read and has a picture. GUI thread only.

#include <QString>

#include <optional>

namespace velora::ui {
class ScreenRegistry;
class ViewController;
}  // namespace velora::ui

namespace velora::editor {

// Why `path` cannot be edited, in a sentence for the user; nothing when it can.
std::optional<QString> clipRefusal(const QString& path);

// Makes a new editor ("VideoEditController") on `path` and presents it over `presenter`. A clip
// that cannot be edited is refused: nothing is presented and the reason is given back.
std::optional<QString> presentEditor(ui::ViewController& presenter,
                                     const ui::ScreenRegistry& screens, const QString& path,
                                     bool animated);

}  // namespace velora::editor
