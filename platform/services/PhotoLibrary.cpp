/*
 * Gates saving on a stored yes/no answer, then copies movies into a plain folder on a pool thread.
 * Callers need requestAuthorization() to report Authorized before addVideo(), which refuses
 * instead of asking. Requests that arrive while the question is open queue in waiting_, and
 * answered() stores the choice and releases them together. The file work lives in free functions
 * that take only paths, so the pool thread touches neither the settings nor the PhotoLibrary
 * object.
 */
#include "platform/services/PhotoLibrary.h"

#include "media/Asset.h"
#include "platform/services/AtomicFileCopy.h"
#include "platform/services/AuthorizationDialog.h"
#include "platform/services/Background.h"
#include "platform/services/FileNaming.h"
#include "platform/services/Settings.h"
#include "ui/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace velora::platform {
namespace {

using Kind = PhotoLibraryError::Kind;

struct AddResult {
    QString savedPath;
    std::optional<PhotoLibraryError> error;
    bool alreadySaved = false;
};

// Compares in chunks of 1 MiB, so a long movie is never held in memory whole: two files of 2.5 MiB
// take three reads each. A file that cannot be opened counts as different, which leads to a new
// copy instead of a false "already saved".
bool haveSameBytes(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) {
        return false;
    }
    constexpr qint64 chunkBytes = 1 << 20;
    while (!first.atEnd()) {
        if (first.read(chunkBytes) != second.read(chunkBytes)) {
            return false;
        }
    }
    // Catches a second file that merely starts with the first: with 1 MiB against 2 MiB, the loop
    // ends after one equal chunk and only this test tells them apart.
    return second.atEnd();
}

// A file of the library with the bytes of `moviePath`; empty when there is none. Only files of
// the same size are read.
QString copyInLibrary(const QString& moviePath, const QString& folder) {
    const qint64 size = QFileInfo(moviePath).size();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (file.size() == size && haveSameBytes(moviePath, file.absoluteFilePath())) {
            return file.absoluteFilePath();
        }
    }
    return {};
}

// The library takes movies only, as the photo library does: a file we can open, with a picture
// and a length (FFmpeg also "opens" text files as pictures of no length).
bool isMovie(const QString& path) {
    const auto asset = media::Asset::open(QFile::encodeName(path).toStdString());
    return asset && !asset->tracksWithMediaType(media::MediaType::video).empty() &&
           asset->duration().seconds() > 0;
}

AddResult copyIntoLibrary(const QString& moviePath, const QString& folder) {
    if (moviePath.isEmpty()) {
        return {{},
                PhotoLibraryError{Kind::NotAMovie, QStringLiteral("There is no video to save.")}};
    }
    if (!isMovie(moviePath)) {
        return {{},
                PhotoLibraryError{Kind::NotAMovie,
                                  QStringLiteral("“%1” is not a video that can be saved.")
                                      .arg(QFileInfo(moviePath).fileName())}};
    }
    // Must come before the copy: new names are built from the time, so a repeated save would not
    // collide with the earlier one by name.
    if (const QString saved = copyInLibrary(moviePath, folder); !saved.isEmpty()) {
        return {saved, std::nullopt, true};
    }
    const CopyResult copy = copyFileAtomically(
        moviePath, folder + QLatin1Char('/') + newMovieFileName(moviePath), ExistingFile::KeepBoth);
    if (!copy.ok()) {
        // The movie opened a moment ago in isMovie() but may have vanished since, so an unreadable
        // source is blamed on the movie and any other failure on the folder.
        const Kind kind = copy.error->kind == CopyError::Kind::SourceUnreadable ? Kind::NotAMovie
                                                                                : Kind::SaveFailed;
        return {{}, PhotoLibraryError{kind, copy.error->localizedDescription}};
    }
    return {copy.path, std::nullopt};
}

}  // namespace

PhotoLibrary::PhotoLibrary(Settings& settings, Asker asker, QObject* parent)
    : QObject(parent), settings_(settings), asker_(std::move(asker)) {
    if (!asker_) {
        asker_ = [this](QWidget* window, std::function<void(bool)> answer) {
            askForPhotoLibraryAccess(window, folder(), std::move(answer));
        };
    }
}

PhotoAuthorization PhotoLibrary::authorizationStatus() const {
    return settings_.photoLibraryAuthorization();
}

QString PhotoLibrary::folder() const {
    return settings_.photoLibraryFolder();
}

void PhotoLibrary::requestAuthorization(QWidget* parent, AuthorizationHandler handler) {
    const PhotoAuthorization status = authorizationStatus();
    if (status != PhotoAuthorization::NotDetermined) {
        ui::runOnMain(QPointer<PhotoLibrary>(this),
                      [handler = std::move(handler), status] { handler(status); });
        return;
    }
    // Queued before asking, so that an asker that answers at once finds the handler here. Only
    // answered() empties the list, so an asker has to call its answer for later requests to get
    // one.
    waiting_.push_back(std::move(handler));
    if (waiting_.size() > 1) {
        return;  // the question is already on screen
    }
    // The answer may arrive after this object is gone; it is then dropped and not stored.
    QPointer<PhotoLibrary> self(this);
    asker_(parent, [self](bool allowed) {
        if (self) {
            self->answered(allowed);
        }
    });
}

void PhotoLibrary::answered(bool allowed) {
    const PhotoAuthorization status =
        allowed ? PhotoAuthorization::Authorized : PhotoAuthorization::Denied;
    // Stored before any handler runs, so a handler that calls addVideo() straight away passes its
    // check.
    settings_.setPhotoLibraryAuthorization(status);
    for (AuthorizationHandler& handler : std::exchange(waiting_, {})) {
        ui::runOnMain(QPointer<PhotoLibrary>(this),
                      [handler = std::move(handler), status] { handler(status); });
    }
}

void PhotoLibrary::addVideo(const QString& moviePath, AddCompletion completion) {
    if (authorizationStatus() != PhotoAuthorization::Authorized) {
        const PhotoLibraryError denied{
            Kind::AccessDenied, QStringLiteral("Velora is not allowed to add videos to Photos.")};
        ui::runOnMain(QPointer<PhotoLibrary>(this), [completion = std::move(completion), denied] {
            completion(false, {}, denied, false);
        });
        return;
    }
    // Read here because the settings belong to the GUI thread; the job gets its own copy of the
    // path.
    const QString destination = folder();
    runInBackground<AddResult>(
        this, [moviePath, destination] { return copyIntoLibrary(moviePath, destination); },
        [completion = std::move(completion)](const AddResult& result) {
            completion(!result.error, result.savedPath, result.error, result.alreadySaved);
        });
}

}  // namespace velora::platform
