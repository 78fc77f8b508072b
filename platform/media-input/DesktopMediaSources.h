#pragma once
// The pickers of a desktop: the video library is a file dialog on the user's Videos folder
// showing movie files only (and Velora's project files when the request names them); the camera is
// the capture screen, presented over the screen that asked. GUI thread only.

#include "platform/media-input/CaptureViewController.h"
#include "platform/media-input/ImagePickerController.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

namespace velora::platform {

// The file dialog's name filter for movies ("Videos (*.mp4 *.mov ...)").
QString movieFileFilter();
// The file dialog's name filter for Velora's projects ("Velora projects (*.velora)").
QString projectFileFilter();

class DesktopMediaSources : public MediaSources {
  public:
    // Recordings are written into `recordingsFolder` (made when the first one starts).
    // `videosFolder` empty: the user's Videos folder. The library dialog opens where the last video
    // was taken from (kept in `settingsFile`, empty: Velora's own), see PickerFolders.h.
    explicit DesktopMediaSources(QString recordingsFolder, QString videosFolder = {},
                                 CaptureViewController::CameraCatalogue cameras = {},
                                 QString settingsFile = {});
    ~DesktopMediaSources() override;

    bool open(const PickerRequest& request, ui::ViewController& presenter, bool animated,
              Finished finished) override;
    void close(bool animated, std::function<void()> completion) override;

    // What is open now (at most one of them).
    QFileDialog* libraryDialog() const { return dialog_; }
    CaptureViewController* captureScreen() const { return capture_; }

  private:
    bool openLibrary(const PickerRequest& request, ui::ViewController& presenter,
                     Finished finished);

    QString recordingsFolder_;
    QString videosFolder_;
    CaptureViewController::CameraCatalogue cameras_;
    QString settingsFile_;
    QPointer<QFileDialog> dialog_;
    QPointer<CaptureViewController> capture_;
};

}  // namespace velora::platform
