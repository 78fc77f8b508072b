#pragma once
// The camera picker's screen: a live preview, one record/stop button and Cancel. Records with
// the requested camera (the default one when none faces that way) and quality into a new file
// in the recordings folder; the finished movie goes back as the pick. Without a camera, or
// without a way to encode, it says so and offers only Cancel. GUI thread only.

#include "platform/media-input/ImagePickerController.h"
#include "ui/ViewController.h"

#include <QCameraDevice>
#include <QList>
#include <QMediaRecorder>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoWidget;

namespace velora::ui {
class ToolButton;
}

namespace velora::platform {

class CaptureViewController : public ui::ViewController {
    Q_OBJECT

  public:
    // The cameras there are; the system's list by default.
    using CameraCatalogue = std::function<QList<QCameraDevice>()>;

    CaptureViewController(PickerRequest request, QString recordingsFolder,
                          MediaSources::Finished finished, CameraCatalogue cameras = {});
    ~CaptureViewController() override;

    // Starts recording, or stops and hands the movie back.
    void recordClick(QWidget* sender);
    // Gives up: a recording under way is stopped and its file removed.
    void cancelClick(QWidget* sender);

    // The camera in use; null when there is none.
    const QCameraDevice& cameraDevice() const { return cameraDevice_; }
    QMediaRecorder::Quality recordingQuality() const;

    QPointer<QVideoWidget> previewView;  // the live picture; none without a camera
    QPointer<ui::ToolButton> recordBtn;
    QPointer<QPushButton> cancelBtn;
    QPointer<QLabel> timeLbl;
    QPointer<QWidget> problemView;  // in the preview's place when something is wrong
    QPointer<QLabel> messageLbl;    // in it: why nothing can be recorded, or what went wrong

  protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

  private:
    QWidget* buildTopBar();
    QWidget* buildBottomBar();
    void startCamera();
    void startRecording();
    void recorderStateChanged(QMediaRecorder::RecorderState state);
    void showProblem(const QString& text);
    void report(std::optional<MediaInfo> picked);

    PickerRequest request_;
    QString recordingsFolder_;
    MediaSources::Finished finished_;
    CameraCatalogue cameras_;
    QCameraDevice cameraDevice_;
    // Children of this screen, made when there is a camera.
    QMediaCaptureSession* session_ = nullptr;
    QCamera* camera_ = nullptr;
    QMediaRecorder* recorder_ = nullptr;
    bool discardRecording_ = false;
    bool reported_ = false;
};

}  // namespace velora::platform
