/*
 * Builds a time-stamped name for an outgoing movie and shortens paths under the home folder for
 * display.
 */
#include "platform/services/FileNaming.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace velora::platform {

QString newMovieFileName(const QString& sourcePath) {
    const QString suffix = QFileInfo(sourcePath).suffix().toLower();
    return QStringLiteral("Velora ") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) +
           (suffix.isEmpty() ? QStringLiteral(".mp4") : QLatin1Char('.') + suffix);
}

QString displayPath(const QString& path) {
    const QString home = QDir::homePath();
    // The added slash keeps sibling folders apart: with home "/home/anna", "/home/anna/a.mp4"
    // becomes "~/a.mp4", but "/home/anna2/a.mp4" stays as it is.
    if (path == home || path.startsWith(home + QLatin1Char('/'))) {
        return QLatin1Char('~') + path.mid(home.size());
    }
    return path;
}

}  // namespace velora::platform
