#pragma once
// The photo library: a folder (Settings::photoLibraryFolder, by default ~/Videos/Velora) that
// saved movies are copied into, with an authorisation the user gives once. GUI thread only; the
// copies run on a pool thread and complete on the GUI thread.

#include "platform/services/PhotoAuthorization.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace velora::platform {

class Settings;

struct PhotoLibraryError {
    enum class Kind {
        AccessDenied,  // the user has not allowed Velora to add videos
        NotAMovie,     // the file is missing, unreadable or has no picture
        SaveFailed,    // the folder refused the copy (no room, no permission, ...)
    };
    Kind kind = Kind::SaveFailed;
    // One sentence for the user and the log.
    QString localizedDescription;
};

class PhotoLibrary : public QObject {
    Q_OBJECT

  public:
    // Asks the user whether Velora may add videos to the library and reports the answer, true
    // for "allow", later (on the GUI thread). `parent` is the window to ask over.
    using Asker = std::function<void(QWidget* parent, std::function<void(bool allowed)> answer)>;
    // The answer (Authorized or Denied); NotDetermined when asking was impossible.
    using AuthorizationHandler = std::function<void(PhotoAuthorization)>;
    // The photo-library copy's path on success, the reason otherwise. `alreadySaved`: the library
    // held a copy of the very same movie already, and that copy is `savedPath`.
    using AddCompletion =
        std::function<void(bool success, const QString& savedPath,
                           const std::optional<PhotoLibraryError>& error, bool alreadySaved)>;

    // `asker` defaults to the authorisation dialog.
    explicit PhotoLibrary(Settings& settings, Asker asker = {}, QObject* parent = nullptr);

    // As the user last answered (kept in the settings).
    PhotoAuthorization authorizationStatus() const;

    // When not determined, asks the user (one dialog however many callers wait) and keeps the
    // answer; otherwise answers with the kept status without asking. `handler` runs later.
    void requestAuthorization(QWidget* parent, AuthorizationHandler handler);

    // Copies the movie at `moviePath` into the library under a new name ("Velora <date
    // time>.<ext>", numbered when taken), unless a file of the library holds the same bytes
    // already: a movie is saved once. The copy appears complete or not at all; the movie
    // itself is never moved or changed. Refused with AccessDenied unless authorised. `completion`
    // runs later, on the GUI thread, unless this library is destroyed first.
    void addVideo(const QString& moviePath, AddCompletion completion);

    QString folder() const;

  private:
    void answered(bool allowed);

    Settings& settings_;
    Asker asker_;
    std::vector<AuthorizationHandler> waiting_;  // handlers of the question now being asked
};

}  // namespace velora::platform
