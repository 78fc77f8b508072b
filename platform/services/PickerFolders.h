#pragma once
// Where Velora's file pickers open: the folder the user last took a file from in that picker, while
// it still exists; else the folder the picker is for (Videos, Music) while it exists; else the home
// folder. Never a missing folder, which a file dialog shows as a name typed into its name box.
// Remembered in Velora's settings file. GUI thread only.

#include <QString>

namespace velora::platform {

enum class Picker { videos, music };

// `preferred`: the folder the picker is for.
QString pickerStartFolder(Picker picker, const QString& preferred,
                          const QString& settingsFile = {});
// Remembers the folder of `pickedFile` for the next opening of `picker`.
void rememberPickedFile(Picker picker, const QString& pickedFile, const QString& settingsFile = {});

}  // namespace velora::platform
