/*
 * Decides whether a path can be edited and, if so, puts an editor on it. The checks run from cheap
 * to costly, file system first and then the opened movie, and the first that fails supplies the
 * sentence for the user. An empty optional means success in both functions.
 */
#include "editor/ClipCheck.h"

#include "editor/VideoEditController.h"
#include "media/Asset.h"
#include "ui/ScreenRegistry.h"

#include <QFileInfo>

namespace velora::editor {

std::optional<QString> clipRefusal(const QString& path) {
    const QFileInfo file(path);
    // A path ending in a slash has an empty file name, so the message then shows the whole path.
    const QString name = file.fileName().isEmpty() ? path : file.fileName();
    if (!file.exists()) {
        return QStringLiteral("“%1” does not exist.").arg(path);
    }
    if (file.isDir()) {
        return QStringLiteral("“%1” is a folder, not a video.").arg(name);
    }
    media::MediaError error;
    const std::shared_ptr<const media::Asset> movie =
        media::Asset::open(file.absoluteFilePath().toStdString(), &error);
    if (!movie) {
        return QStringLiteral("“%1” is not a video Velora can open (%2).")
            .arg(name, QString::fromStdString(error.localizedDescription));
    }
    // A sound file can open as a movie, yet has no video track to edit.
    if (movie->tracksWithMediaType(media::MediaType::video).empty()) {
        return QStringLiteral("“%1” has no picture: Velora edits videos.").arg(name);
    }
    if (movie->duration().seconds() <= 0) {
        return QStringLiteral("“%1” is a still picture, not a video.").arg(name);
    }
    return std::nullopt;
}

std::optional<QString> presentEditor(ui::ViewController& presenter,
                                     const ui::ScreenRegistry& screens, const QString& path,
                                     bool animated) {
    // Checked before the editor is made, so a refused clip creates no screen.
    if (std::optional<QString> refusal = clipRefusal(path)) {
        return refusal;
    }
    std::unique_ptr<VideoEditController> editor =
        screens.instantiate<VideoEditController>(ui::ScreenId::VideoEditController);
    if (!editor) {
        return QStringLiteral("The editor is not available in this build of Velora.");
    }
    editor->selectedUrl = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!presenter.presentViewController(editor.release(), animated)) {
        return QStringLiteral("Another screen is opening; try again.");
    }
    return std::nullopt;
}

}  // namespace velora::editor
