/*
 * Maps typed accessors onto an INI file, falling back to build-time defaults for the addresses and
 * the library folder. Text read from the file is checked or normalized on each read, so a value
 * edited by hand can yield an empty URL or a fallback but not a malformed result. The setters here
 * write to disk at once instead of waiting for QSettings to do so.
 */
#include "platform/services/Settings.h"

#include "BuildSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace velora::platform {
namespace {

constexpr char developerPageKey[] = "developerPageURL";
constexpr char ratingServiceKey[] = "ratingServiceURL";
constexpr char reviewPageKey[] = "reviewPageURL";
constexpr char feedbackAddressKey[] = "feedbackAddress";
// QSettings treats the slash as a group separator, so this is stored as "folder" in the
// [photoLibrary] section of the INI file.
constexpr char photoLibraryFolderKey[] = "photoLibrary/folder";
constexpr char photoLibraryAuthorizationKey[] = "photoLibrary/authorization";
constexpr char smoothSlowMotionKey[] = "speed/smooth";

// Written as words so that the file stays readable and editable by hand.
constexpr struct {
    // Reading and writing both search this table, so a new enum value needs a row here; without
    // one the setter would store nothing for it.
    PhotoAuthorization value;
    const char* word;
} authorizationWords[] = {
    {PhotoAuthorization::NotDetermined, "notDetermined"},
    {PhotoAuthorization::Authorized, "authorized"},
    {PhotoAuthorization::Denied, "denied"},
};

// Expands "~" and "~/Clips" but leaves "~anna/Clips" and a tilde further inside the path
// untouched.
QString expandHome(const QString& path) {
    if (path == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (path.startsWith(QLatin1String("~/"))) {
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

}  // namespace

QString Settings::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velora/Velora.conf");
}

Settings::Settings(const QString& filePath) : settings_(filePath, QSettings::IniFormat) {}

QUrl Settings::urlSetting(const char* key, const char* buildDefault) const {
    const QString text = settings_.value(key, QString::fromUtf8(buildDefault)).toString().trimmed();
    // Text such as "example.com" parses as a valid relative URL, so validity alone is not enough;
    // the scheme test below turns it into an empty QUrl.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

QUrl Settings::developerPageURL() const {
    return urlSetting(developerPageKey, build::developerPageURL);
}

QUrl Settings::ratingServiceURL() const {
    return urlSetting(ratingServiceKey, build::ratingServiceURL);
}

QUrl Settings::reviewPageURL() const {
    return urlSetting(reviewPageKey, build::reviewPageURL);
}

QString Settings::feedbackAddress() const {
    return settings_.value(feedbackAddressKey, QString::fromUtf8(build::feedbackAddress))
        .toString()
        .trimmed();
}

QString Settings::photoLibraryFolder() const {
    QString folder = expandHome(
        settings_.value(photoLibraryFolderKey, QString::fromUtf8(build::photoLibraryFolder))
            .toString()
            .trimmed());
    // Covers both a blank entry in the file and a blank build default.
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                 QStringLiteral("/Velora");
    }
    // A relative entry is resolved against the home folder, not the working directory:
    // "Clips/../Movies" becomes "/home/anna/Movies" when home is "/home/anna".
    return QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(folder));
}

PhotoAuthorization Settings::photoLibraryAuthorization() const {
    const QString word = settings_.value(photoLibraryAuthorizationKey).toString();
    for (const auto& entry : authorizationWords) {
        if (word == QLatin1String(entry.word)) {
            return entry.value;
        }
    }
    // A missing or unknown word, including one in different letter case, counts as never asked, so
    // the next request puts the question again instead of assuming consent.
    return PhotoAuthorization::NotDetermined;
}

void Settings::setPhotoLibraryAuthorization(PhotoAuthorization authorization) {
    for (const auto& entry : authorizationWords) {
        if (entry.value == authorization) {
            settings_.setValue(photoLibraryAuthorizationKey, QString::fromLatin1(entry.word));
        }
    }
    // Written out now so that the answer survives if the program ends abruptly.
    settings_.sync();
}

bool Settings::smoothSlowMotion() const {
    return settings_.value(smoothSlowMotionKey, false).toBool();
}

void Settings::setSmoothSlowMotion(bool smooth) {
    settings_.setValue(smoothSlowMotionKey, smooth);
    settings_.sync();
}

}  // namespace velora::platform
