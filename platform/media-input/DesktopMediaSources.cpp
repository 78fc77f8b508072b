/*
 * Turns a picker request into a file dialog or the capture screen and hands the outcome to the
 * caller's callback. open() branches on the source type; the library branch builds name filters
 * from the requested media types, and the dialog's finished signal turns the chosen path back into
 * a media type. Two guarded pointers record what is showing, and open() refuses while either is
 * set. A dialog that has finished is still set, so close() has to come before the next use.
 */
#include "platform/media-input/DesktopMediaSources.h"

#include "platform/services/PickerFolders.h"
#include "ui/MainQueue.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace velora::platform {

QString movieFileFilter() {
    return QStringLiteral(
        "Videos (*.mp4 *.m4v *.mov *.qt *.mkv *.webm *.avi *.3gp *.3g2 *.mts *.m2ts *.ts *.mpg "
        "*.mpeg *.ogv *.wmv *.flv *.MP4 *.M4V *.MOV *.MKV *.AVI *.3GP *.MTS)");
}

QString projectFileFilter() {
    return QStringLiteral("Velora projects (*.velora *.VELORA)");
}

namespace {

// The patterns inside a filter's parentheses.
QString patternsOf(const QString& filter) {
    // "Videos (*.mp4 *.mov)" gives from = 8 and a length of 19 - 8 = 11, so "*.mp4 *.mov". With no
    // parentheses from is 0 and the length -1, which mid() takes as the whole string.
    const qsizetype from = filter.indexOf(QLatin1Char('(')) + 1;
    return filter.mid(from, filter.lastIndexOf(QLatin1Char(')')) - from);
}

// What a picked file is reported as: a project by its extension, else a movie.
QString mediaTypeOf(const QString& path) {
    // Goes by the name alone: "Trip.VELORA" is a project, and a file with an unknown extension
    // counts as a movie.
    return QString::fromLatin1(path.endsWith(QStringLiteral(".velora"), Qt::CaseInsensitive)
                                   ? kVeloraProjectType
                                   : kUTTypeMovie);
}

}  // namespace

DesktopMediaSources::DesktopMediaSources(QString recordingsFolder, QString videosFolder,
                                         CaptureViewController::CameraCatalogue cameras,
                                         QString settingsFile)
    : recordingsFolder_(std::move(recordingsFolder)),
      videosFolder_(videosFolder.isEmpty()
                        ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)
                        : std::move(videosFolder)),
      cameras_(std::move(cameras)),
      settingsFile_(std::move(settingsFile)) {}

DesktopMediaSources::~DesktopMediaSources() {
    // The dialog's parent is the presenter's window, which may have destroyed it already; the
    // QPointer is then null and the delete does nothing.
    delete dialog_;
}

bool DesktopMediaSources::open(const PickerRequest& request, ui::ViewController& presenter,
                               bool animated, Finished finished) {
    if (dialog_ || capture_) {
        return false;
    }
    if (request.sourceType == ImagePickerSourceType::photoLibrary) {
        return openLibrary(request, presenter, std::move(finished));
    }
    auto* capture =
        new CaptureViewController(request, recordingsFolder_, std::move(finished), cameras_);
    capture_ = capture;
    return presenter.presentViewController(capture, animated);
}

bool DesktopMediaSources::openLibrary(const PickerRequest& request, ui::ViewController& presenter,
                                      Finished finished) {
    const bool movies = request.mediaTypes.contains(QString::fromLatin1(kUTTypeMovie));
    const bool projects = request.mediaTypes.contains(QString::fromLatin1(kVeloraProjectType));
    QStringList filters;
    QString title = QStringLiteral("Choose a video");
    if (movies && projects) {
        title = QStringLiteral("Open a video or project");
        filters << QStringLiteral("Videos and Velora projects (%1 %2)")
                       .arg(patternsOf(movieFileFilter()), patternsOf(projectFileFilter()));
        // The combined filter stays first, since the dialog starts on the first one; the two
        // narrower filters follow as choices.
        filters << movieFileFilter() << projectFileFilter();
    } else if (projects) {
        title = QStringLiteral("Open a project");
        filters << projectFileFilter();
    } else {
        filters << movieFileFilter();
    }
    // A projects-only dialog opens where projects were last saved or opened.
    const Picker picker = projects && !movies ? Picker::projects : Picker::videos;
    dialog_ = new QFileDialog(presenter.window(), title,
                              pickerStartFolder(picker, videosFolder_, settingsFile_));
    dialog_->setNameFilters(filters);
    dialog_->setFileMode(QFileDialog::ExistingFile);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setWindowModality(Qt::WindowModal);
    // A plain pointer is enough for the lambda: the dialog is also the connection's context, so
    // the connection goes when the dialog does.
    QFileDialog* dialog = dialog_;
    QObject::connect(
        dialog, &QFileDialog::finished, dialog,
        [dialog, picker, settingsFile = settingsFile_,
         finished = std::move(finished)](int outcome) {
            // Stays empty on a cancel, which is how the callback tells it from a pick.
            std::optional<MediaInfo> picked;
            const QStringList files = dialog->selectedFiles();
            if (outcome == QDialog::Accepted && !files.isEmpty()) {
                // Only an accepted pick is remembered, so a cancel leaves the next start folder as
                // it was.
                rememberPickedFile(picker, files.front(), settingsFile);
                picked = MediaInfo{mediaTypeOf(files.front()), QUrl::fromLocalFile(files.front())};
            }
            // Reported once the dialog has closed.
            ui::runOnMain(QPointer<QFileDialog>(dialog), [finished, picked] { finished(picked); });
        });
    dialog_->open();
    return true;
}

void DesktopMediaSources::close(bool animated, std::function<void()> completion) {
    if (capture_) {
        CaptureViewController* capture = capture_;
        // Cleared before the dismissal, so a completion that opens the next picker is not refused
        // by open(). If the dismissal returns false, the completion runs at the end instead.
        capture_.clear();
        if (capture->dismissViewController(animated, completion)) {
            return;
        }
    }
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_.clear();
    }
    if (completion) {
        completion();
    }
}

}  // namespace velora::platform
