/*
 * Checks a video and opens an editor screen over the presenter. The four present functions all end
 * in presentNewEditor, with no edits, with a list read from a project file or with one already in
 * memory; a list names its own source, and that video is checked before an editor is made. The
 * returned string is the reason nothing opened, so an empty optional means success.
 */
#include "editor/ClipCheck.h"

#include "editing/ProjectFile.h"
#include "editor/VideoEditController.h"
#include "media/Asset.h"
#include "ui/ScreenRegistry.h"

#include <QFileInfo>

namespace velora::editor {

namespace {

// Judges by the last suffix alone, in lower case, so “Trip.MP4” counts; entries added to the list
// must be lower case.
bool hasMovieName(const QFileInfo& file) {
    static const QStringList movieSuffixes = {
        QStringLiteral("mp4"), QStringLiteral("m4v"),  QStringLiteral("mov"),
        QStringLiteral("mkv"), QStringLiteral("avi"),  QStringLiteral("webm"),
        QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("ts"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("3gp"),
        QStringLiteral("wmv"), QStringLiteral("flv"),  QStringLiteral("vob")};
    return movieSuffixes.contains(file.suffix().toLower());
}

// Why the media layer refused `file`, as the end of one sentence: its reason after the file's
// path (which the sentence names already) and without its full stop. A file named as a movie
// whose contents are none is told so, rather than "not a movie".
QString refusalReason(const media::MediaError& error, const QFileInfo& file) {
    QString reason = QString::fromStdString(error.localizedDescription);
    // Cutting at the last ": " drops a path that holds a colon itself: "/a: b/c.mov: cannot be
    // read." leaves "cannot be read.". A text without one is kept whole.
    if (const qsizetype colon = reason.lastIndexOf(QStringLiteral(": ")); colon >= 0) {
        reason = reason.mid(colon + 2);
    }
    // clipRefusal ends the sentence with its own full stop.
    while (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    // Compared after the path and full stop are gone, so this has to follow the steps above. It
    // matches the media layer's wording exactly; if that wording changes, the reason passes
    // through as it stands. With it, “a.mp4” is told it may be damaged, while “a.txt” is told it
    // holds no movie.
    if (error.code == media::MediaErrorCode::unreadableFile &&
        reason == QStringLiteral("it is not a movie or sound file")) {
        return hasMovieName(file) ? QStringLiteral(
                                        "its name says it is a video, but its contents are not one "
                                        "Velora can read; it may be damaged or of another kind")
                                  : QStringLiteral("it holds no movie");
    }
    return reason;
}

}  // namespace

// Nothing means the clip can be edited. The order of the tests matters: each message takes for
// granted that the earlier tests passed, and the later ones need the opened movie.
std::optional<QString> clipRefusal(const QString& path) {
    const QFileInfo file(path);
    // A path ending in a slash has no file name, so the path itself is shown.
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
        // Both values go in through one arg call, so a file name that contains “%2” is not itself
        // filled in with the reason.
        return QStringLiteral("“%1” is not a video Velora can open: %2.")
            .arg(name, refusalReason(error, file));
    }
    if (movie->tracksWithMediaType(media::MediaType::video).empty()) {
        return QStringLiteral("“%1” has no picture: Velora edits videos.").arg(name);
    }
    if (movie->duration().seconds() <= 0) {
        return QStringLiteral("“%1” is a still picture, not a video.").arg(name);
    }
    return std::nullopt;
}

namespace {

// Where the edits a new editor applies as it loads come from.
enum class EditsOrigin { savedProject, recovery };

// A new editor on `path` with `edits` to apply as it loads, presented over `presenter`.
std::optional<QString> presentNewEditor(ui::ViewController& presenter,
                                        const ui::ScreenRegistry& screens, const QString& path,
                                        std::optional<editing::EditList> edits, EditsOrigin origin,
                                        bool animated) {
    // Checked before the screen is built, so a refused clip leaves the presenter untouched.
    if (std::optional<QString> refusal = clipRefusal(path)) {
        return refusal;
    }
    std::unique_ptr<VideoEditController> editor =
        screens.instantiate<VideoEditController>(ui::ScreenId::VideoEditController);
    if (!editor) {
        return QStringLiteral("The editor is not available in this build of Velora.");
    }
    // Made absolute so that the URL does not depend on the working directory.
    editor->selectedUrl = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The edits and their origin must be in place before presenting, since the editor applies them
    // as it loads.
    editor->projectEdits = std::move(edits);
    editor->projectEditsRecovered = origin == EditsOrigin::recovery;
    if (!presenter.presentViewController(editor.release(), animated)) {
        return QStringLiteral("Another screen is opening; try again.");
    }
    return std::nullopt;
}

// A new editor on the list in the project file at `path`, on the list's source.
std::optional<QString> presentProjectFile(ui::ViewController& presenter,
                                          const ui::ScreenRegistry& screens, const QString& path,
                                          EditsOrigin origin, bool animated) {
    std::string error;
    std::optional<editing::EditList> list = editing::readProject(path.toStdString(), &error);
    if (!list) {
        return QString::fromStdString(error);
    }
    // Copied out first, because the next line moves the list away.
    const QString source = QString::fromStdString(list->source);
    return presentNewEditor(presenter, screens, source, std::move(*list), origin, animated);
}

}  // namespace

std::optional<QString> presentEditor(ui::ViewController& presenter,
                                     const ui::ScreenRegistry& screens, const QString& path,
                                     bool animated) {
    // Without edits the origin serves only to leave the recovered flag false.
    return presentNewEditor(presenter, screens, path, std::nullopt, EditsOrigin::savedProject,
                            animated);
}

bool isProjectFile(const QString& path) {
    // Goes by the name alone, in either case (“Cut.VELORA” counts); whether the contents are a
    // project shows only when presentProjectFile reads them.
    return QFileInfo(path).suffix().compare(QStringLiteral("velora"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> presentProject(ui::ViewController& presenter,
                                      const ui::ScreenRegistry& screens, const QString& path,
                                      bool animated) {
    return presentProjectFile(presenter, screens, path, EditsOrigin::savedProject, animated);
}

// Takes the same route as a saved project; the origin alone differs, and it marks the editor's
// edits as recovered.
std::optional<QString> presentRecoveredEdits(ui::ViewController& presenter,
                                             const ui::ScreenRegistry& screens, const QString& path,
                                             bool animated) {
    return presentProjectFile(presenter, screens, path, EditsOrigin::recovery, animated);
}

std::optional<QString> presentEditList(ui::ViewController& presenter,
                                       const ui::ScreenRegistry& screens, editing::EditList list,
                                       bool animated) {
    // Taken before the list is moved into the call; the edits then count as a saved project's, not
    // as recovered.
    const QString source = QString::fromStdString(list.source);
    return presentNewEditor(presenter, screens, source, std::move(list), EditsOrigin::savedProject,
                            animated);
}

}  // namespace velora::editor
