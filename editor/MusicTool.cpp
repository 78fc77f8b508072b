// The music tool: its choices (the music library picker, tag 100, and the catalogue, tag 101) and
// the edit that lays the chosen music under the clip in place of its own sound (played at once,
// rendered in the background).

#include "editor/EditorLayout.h"
#include "editor/VideoEditController.h"
#include "music/Catalogue.h"
#include "music/MusicViewController.h"
#include "music/ResourceBundle.h"
#include "operations/WorkingFiles.h"
#include "platform/services/PickerFolders.h"
#include "ui/MainQueue.h"
#include "ui/ScreenRegistry.h"
#include "ui/Tags.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace velora::editor {
namespace {

// What the music library picker offers: the sound files the media layer reads.
const QStringList kMusicFileFilters{
    QStringLiteral("Music (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.oga *.opus *.aif *.aiff *.wma "
                   "*.mka)")};

}  // namespace

void VideoEditController::musicBtnAction(QWidget* sender) {
    switch (ui::tagOf(sender)) {
        case layout::musicToolTag:
            selectTool(musicBtn, layout::musicToolTag);
            return;
        case layout::musicLibraryTag:
            openMusicLibrary();
            musicToolView->hide();
            return;
        case layout::musicCatalogueTag:
            openMusicCatalogue();
            musicToolView->hide();
            return;
        default:
            return;
    }
}

void VideoEditController::openMusicLibrary() {
    pauseEveryPlayer();  // the picker covers the editor
    // A new picker each time, on the user's Music folder, one song at a time.
    mediaPicker = new QFileDialog(
        this, tr("Choose a song"),
        platform::pickerStartFolder(platform::Picker::music, QStandardPaths::writableLocation(
                                                                 QStandardPaths::MusicLocation)));
    mediaPicker->setAttribute(Qt::WA_DeleteOnClose);
    mediaPicker->setFileMode(QFileDialog::ExistingFile);
    mediaPicker->setAcceptMode(QFileDialog::AcceptOpen);
    mediaPicker->setNameFilters(kMusicFileFilters);
    QFileDialog* picker = mediaPicker;
    // Cancelling closes the picker and changes nothing.
    connect(picker, &QFileDialog::filesSelected, this, [this, picker](const QStringList& files) {
        if (!files.isEmpty()) {
            platform::rememberPickedFile(platform::Picker::music, files.front());
        }
        mediaPickerDidPickMediaItems(picker, files);
    });
    mediaPicker->open();
}

void VideoEditController::openMusicCatalogue() {
    std::unique_ptr<ui::ViewController> screen =
        services_.screens.instantiateViewControllerWithIdentifier(
            ui::ScreenId::MusicViewController);
    auto* catalogue = dynamic_cast<MusicViewController*>(screen.get());
    if (!catalogue) {
        qWarning("The music catalogue screen is missing.");
        showToast(tr("The music catalogue is not available in this build of Velora."));
        return;
    }
    catalogue->delegate = this;
    presentViewController(screen.release(), true);
}

void VideoEditController::mediaPickerDidPickMediaItems(QFileDialog* picker,
                                                       const QStringList& items) {
    if (picker) {
        picker->close();
    }
    if (items.isEmpty() || items.front().isEmpty()) {
        showToast(tr("That song is not on this computer."));
        return;
    }
    startMusicOperation(QUrl::fromLocalFile(items.front()));
}

void VideoEditController::addMusicTrack(const QString& name) {
    const std::optional<std::string> track =
        ResourceBundle::mainBundle().pathForResource(name.toStdString(), kCatalogueTrackType);
    if (!track) {
        showToast(tr("The track \"%1\" is missing from this installation.").arg(name));
        return;
    }
    // By its title, as a project names it.
    startMusicEdit(editing::MusicEdit{name.toStdString()});
}

void VideoEditController::startMusicOperation(const QUrl& musicURL) {
    startMusicEdit(editing::MusicEdit{musicURL.toLocalFile().toStdString()});
}

void VideoEditController::startMusicEdit(const editing::MusicEdit& music) {
    // The picture-only intermediate the music step writes, as the music operation names it.
    mutableVideoURL = QUrl::fromLocalFile(QString::fromStdString(workingfiles::finalVideo()));
    QString refusal;
    if (!applyInBackground(music, AppliedPreview::play, &refusal)) {
        musicFailed(refusal);
    }
}

void VideoEditController::musicFailed(const QString& reason) {
    // Nothing changes but the preview, made again on the list as it was (the player was let go
    // when a picker or the catalogue covered the editor).
    showCurrentClip(StartPlayback::no);
    showToast(reason.isEmpty() ? tr("The music could not be put under the clip.") : reason);
}

}  // namespace velora::editor
