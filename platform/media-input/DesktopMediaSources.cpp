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
    delete dialog_;
}

bool DesktopMediaSources::open(const PickerRequest& request, ui::ViewController& presenter,
                               bool animated, Finished finished) {
    if (dialog_ || capture_) {
        return false;
    }
    if (request.sourceType == ImagePickerSourceType::photoLibrary) {
        return openLibrary(presenter, std::move(finished));
    }
    auto* capture =
        new CaptureViewController(request, recordingsFolder_, std::move(finished), cameras_);
    capture_ = capture;
    return presenter.presentViewController(capture, animated);
}

bool DesktopMediaSources::openLibrary(ui::ViewController& presenter, Finished finished) {
    dialog_ = new QFileDialog(presenter.window(), QStringLiteral("Choose a video"),
                              pickerStartFolder(Picker::videos, videosFolder_, settingsFile_),
                              movieFileFilter());
    dialog_->setFileMode(QFileDialog::ExistingFile);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setWindowModality(Qt::WindowModal);
    QFileDialog* dialog = dialog_;
    QObject::connect(
        dialog, &QFileDialog::finished, dialog,
        [dialog, settingsFile = settingsFile_, finished = std::move(finished)](int outcome) {
            std::optional<MediaInfo> picked;
            const QStringList files = dialog->selectedFiles();
            if (outcome == QDialog::Accepted && !files.isEmpty()) {
                rememberPickedFile(Picker::videos, files.front(), settingsFile);
                picked = MediaInfo{QString::fromLatin1(kUTTypeMovie),
                                   QUrl::fromLocalFile(files.front())};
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
