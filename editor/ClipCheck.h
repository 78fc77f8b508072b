#pragma once
// Whether a file can be opened in the editor, and opening it there: a clip, or a project (an edit
// list on a clip). The editor only ever starts on a clip that exists, is a movie Velora can read
// and has a picture. GUI thread only.

#include "editing/Edit.h"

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

// Whether `path` names a project file (".velora") rather than a clip.
bool isProjectFile(const QString& path);

// Makes a new editor on the project file at `path` (one saved with Save project, or an autosave
// offered back after a crash) and presents it over `presenter`: its source, with its edits
// applied as the editor loads. A project that cannot be read or whose source cannot be edited
// (moved or deleted since) is refused: nothing is presented and the reason is given back.
std::optional<QString> presentProject(ui::ViewController& presenter,
                                      const ui::ScreenRegistry& screens, const QString& path,
                                      bool animated);
// The same for a list already read.
std::optional<QString> presentEditList(ui::ViewController& presenter,
                                       const ui::ScreenRegistry& screens, editing::EditList list,
                                       bool animated);
// presentProject for the autosave at `path` an ended session left (SessionRecovery): its edits
// were never saved, so the editor counts them as unsaved until they are.
std::optional<QString> presentRecoveredEdits(ui::ViewController& presenter,
                                             const ui::ScreenRegistry& screens, const QString& path,
                                             bool animated);

}  // namespace velora::editor
