#pragma once
// Where Velora's file dialogs open: the folder the user last took a file from (or saved a project
// to) in that dialog, while it still exists; else the folder the dialog is for (Videos, Music, the
// clip's folder) while it exists; else the home folder. Never a missing folder, which a file
// dialog shows as a name typed into its name box. Remembered in Velora's settings file. GUI thread
// only.

#include <QString>

namespace velora::platform {

enum class Picker { videos, music, projects };

// `preferred`: the folder the picker is for.
QString pickerStartFolder(Picker picker, const QString& preferred,
                          const QString& settingsFile = {});
// Remembers the folder of `pickedFile` (taken or saved) for the next opening of `picker`.
void rememberPickedFile(Picker picker, const QString& pickedFile, const QString& settingsFile = {});

}  // namespace velora::platform
