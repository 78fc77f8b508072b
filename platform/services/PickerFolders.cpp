/*
 * Keeps one folder per picker in an INI file and chooses where a file dialog starts. Both
 * functions share keyOf(), so what one writes the other finds, and the folder is checked again on
 * reading because it may have been deleted since.
 */
#include "platform/services/PickerFolders.h"

#include "platform/services/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace velora::platform {
namespace {

QString keyOf(Picker picker) {
    switch (picker) {
        case Picker::videos:
            return QStringLiteral("pickers/lastVideoFolder");
        case Picker::music:
            return QStringLiteral("pickers/lastMusicFolder");
        case Picker::projects:
            return QStringLiteral("pickers/lastProjectFolder");
    }
    return {};
}

QSettings settingsAt(const QString& settingsFile) {
    return {settingsFile.isEmpty() ? Settings::defaultFilePath() : settingsFile,
            QSettings::IniFormat};
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString pickerStartFolder(Picker picker, const QString& preferred, const QString& settingsFile) {
    // A key never written reads as an empty string, which isFolder() rejects, so a first opening
    // falls through to `preferred`.
    const QString last = settingsAt(settingsFile).value(keyOf(picker)).toString();
    if (isFolder(last)) {
        return last;
    }
    if (isFolder(preferred)) {
        return preferred;
    }
    return QDir::homePath();
}

void rememberPickedFile(Picker picker, const QString& pickedFile, const QString& settingsFile) {
    // Works on the path text alone: "/a/b/clip.mp4" gives "/a/b", whether or not the file exists
    // yet.
    const QString folder = QFileInfo(pickedFile).absolutePath();
    if (isFolder(folder)) {
        settingsAt(settingsFile).setValue(keyOf(picker), folder);
    }
}

}  // namespace velora::platform
