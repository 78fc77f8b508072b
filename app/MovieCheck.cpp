/*
 * Runs the cheap file checks first and then opens the file as media to look for a video track and
 * a duration above zero; the first check that fails gives the sentence.
 */
#include "app/MovieCheck.h"

#include "media/Asset.h"

#include <QFileInfo>

namespace velora::app {

std::optional<QString> movieRefusal(const QString& path) {
    const QFileInfo file(path);
    // A path ending in a slash has an empty file name, so the whole path is shown instead.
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
        return QStringLiteral("“%1” is not a video Velora can open.").arg(name);
    }
    if (movie->tracksWithMediaType(media::MediaType::video).empty()) {
        return QStringLiteral("“%1” has no picture: Velora edits videos.").arg(name);
    }
    if (movie->duration().seconds() <= 0) {
        return QStringLiteral("“%1” is a still picture, not a video.").arg(name);
    }
    return std::nullopt;
}

}  // namespace velora::app
