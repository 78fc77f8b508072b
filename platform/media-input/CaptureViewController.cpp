/*
 * Shows a live camera picture, records one clip into the recordings folder and passes the result
 * to the finished_ callback. viewDidLoad builds the widgets and then either starts the chosen
 * camera or shows a problem panel in place of the preview. Recording runs on signals: the record
 * button only starts or stops the recorder, and recorderStateChanged decides what becomes of the
 * file once it has stopped. Cancelling or leaving sets discardRecording_ so that an unfinished
 * clip is deleted. Results go through report, which lets only the first one out.
 */
#include "platform/media-input/CaptureViewController.h"

#include "platform/media-input/CaptureSettings.h"
#include "ui/Images.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QCamera>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMimeType>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace velora::platform {
namespace {

// Whole seconds only, the rest is dropped: 75500 ms gives 75 s and so "01:15". Two digits is a
// minimum width, so 100 minutes shows as "100:00".
QString clock(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Padding and radius are the same in both states, so only the background changes when recording
// starts.
QString timeLabelStyle(bool recording) {
    return QStringLiteral(
               "font-size: 17px; font-weight: 600; padding: 3px 0; border-radius: 6px; "
               "background: %1;")
        .arg(recording ? ui::theme::destructive.name() : QStringLiteral("transparent"));
}

// Keeps the order and length of the input, so an index chosen from the summaries is also valid in
// the camera list.
QList<CameraSummary> summaries(const QList<QCameraDevice>& cameras) {
    QList<CameraSummary> list;
    if (cameras.isEmpty()) {
        return list;  // without asking the system for its default camera
    }
    const QCameraDevice defaultCamera = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice& camera : cameras) {
        list.append({camera.position(), camera == defaultCamera});
    }
    return list;
}

}  // namespace

CaptureViewController::CaptureViewController(PickerRequest request, QString recordingsFolder,
                                             MediaSources::Finished finished,
                                             CameraCatalogue cameras)
    : request_(std::move(request)),
      recordingsFolder_(std::move(recordingsFolder)),
      finished_(std::move(finished)),
      cameras_(cameras ? std::move(cameras) : CameraCatalogue(&QMediaDevices::videoInputs)) {}

CaptureViewController::~CaptureViewController() = default;

QMediaRecorder::Quality CaptureViewController::recordingQuality() const {
    return recorderQuality(request_.videoQuality);
}

void CaptureViewController::viewDidLoad() {
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("captureScreen"));
    setStyleSheet(QStringLiteral("#captureScreen { background: black; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    // Fetched once and kept: the index in `chosen` refers to this list, and a second query could
    // return the cameras in another order.
    const QList<QCameraDevice> cameras = cameras_();
    const std::optional<qsizetype> chosen = chooseCamera(summaries(cameras), request_.cameraDevice);
    auto* stage = new QWidget(this);
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    if (chosen) {
        // Only with a camera: the video widget starts Qt Multimedia's backend.
        previewView = new QVideoWidget(stage);
        previewView->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        stageLayout->addWidget(previewView, 1);
    }
    problemView = new QWidget(stage);
    auto* problemLayout = new QVBoxLayout(problemView);
    problemLayout->setContentsMargins(36, 0, 36, 0);
    problemLayout->setSpacing(6);
    auto* icon = new QLabel(problemView);
    icon->setPixmap(ui::imageNamed(QStringLiteral("icon_camera"))
                        .scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignCenter);
    messageLbl = new QLabel(problemView);
    messageLbl->setWordWrap(true);
    messageLbl->setAlignment(Qt::AlignCenter);
    // Messages are read as HTML, which is why text from Qt and folder names are escaped before
    // they reach showProblem.
    messageLbl->setTextFormat(Qt::RichText);
    problemLayout->addStretch(1);
    problemLayout->addWidget(icon);
    problemLayout->addWidget(messageLbl);
    problemLayout->addStretch(1);
    problemView->hide();
    stageLayout->addWidget(problemView, 1);
    column->addWidget(stage, 1);
    column->addWidget(buildBottomBar());

    // Comes after both bars are built, because showProblem and the camera's activeChanged handler
    // use recordBtn.
    if (chosen) {
        cameraDevice_ = cameras.at(*chosen);
        startCamera();
    } else {
        showProblem(
            QStringLiteral("<p style='font-size:20px; font-weight:600;'>No camera "
                           "found</p><p>Connect a camera and try again, or choose a clip "
                           "from your Videos folder.</p>"));
    }
}

QWidget* CaptureViewController::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 14, 8);
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), bar);
    cancelBtn->setProperty("role", "plain");
    cancelBtn->setCursor(Qt::PointingHandCursor);
    connect(cancelBtn, &QPushButton::clicked, this, [this] { cancelClick(cancelBtn); });
    timeLbl = new QLabel(clock(0), bar);
    timeLbl->setAlignment(Qt::AlignCenter);
    timeLbl->setFixedWidth(84);
    timeLbl->setStyleSheet(timeLabelStyle(false));
    row->addWidget(cancelBtn);
    row->addStretch(1);
    row->addWidget(timeLbl);
    row->addStretch(1);
    // Balances Cancel, so that the time sits in the middle.
    row->addSpacing(cancelBtn->sizeHint().width());
    return bar;
}

QWidget* CaptureViewController::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(132);
    auto* row = new QHBoxLayout(bar);
    recordBtn = new ui::ToolButton(bar);
    recordBtn->setFixedSize(76, 76);
    recordBtn->setImage(ui::ToolButton::State::Normal,
                        ui::imageNamed(QStringLiteral("capture_record")));
    recordBtn->setImage(ui::ToolButton::State::Selected,
                        ui::imageNamed(QStringLiteral("capture_stop")));
    recordBtn->setToolTip(QStringLiteral("Record"));
    // Stays disabled until the camera reports that it is active.
    recordBtn->setEnabled(false);
    connect(recordBtn, &ui::ToolButton::clicked, this, [this] { recordClick(recordBtn); });
    row->addWidget(recordBtn, 0, Qt::AlignCenter);
    return bar;
}

// Needs cameraDevice_ and previewView to be set, so viewDidLoad calls it only when a camera was
// chosen. The session, camera and recorder are children of this screen and are destroyed with it.
void CaptureViewController::startCamera() {
    session_ = new QMediaCaptureSession(this);
    camera_ = new QCamera(cameraDevice_, this);
    recorder_ = new QMediaRecorder(this);
    session_->setCamera(camera_);
    session_->setRecorder(recorder_);
    session_->setVideoOutput(previewView);
    recorder_->setQuality(recordingQuality());
    // In this mode the quality level set above governs the encoding, not a bit rate.
    recorder_->setEncodingMode(QMediaRecorder::ConstantQualityEncoding);

    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        showProblem(QStringLiteral("The camera stopped: %1").arg(text.toHtmlEscaped()));
    });
    connect(camera_, &QCamera::activeChanged, this,
            [this](bool active) { recordBtn->setEnabled(active && problemView->isHidden()); });
    connect(recorder_, &QMediaRecorder::durationChanged, this,
            [this](qint64 milliseconds) { timeLbl->setText(clock(milliseconds)); });
    connect(recorder_, &QMediaRecorder::recorderStateChanged, this,
            &CaptureViewController::recorderStateChanged);
    connect(recorder_, &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString& text) {
                showProblem(QStringLiteral("Recording failed: %1").arg(text.toHtmlEscaped()));
            });
    // Started last, so that an error or a change to active during start-up already finds its
    // handler connected.
    camera_->start();
}

void CaptureViewController::recordClick(QWidget* /*sender*/) {
    // Without a camera startCamera has not run, and there is no recorder.
    if (recorder_ == nullptr) {
        return;
    }
    if (recorder_->recorderState() == QMediaRecorder::StoppedState) {
        startRecording();
    } else {
        // Stopping is only a request. The finished file is dealt with in recorderStateChanged,
        // when the recorder reports StoppedState.
        recorder_->stop();
    }
}

// Checks the format and then the folder before touching the recorder, so a failure in either shows
// its message and leaves the recorder stopped.
void CaptureViewController::startRecording() {
    const std::optional<QMediaFormat> format = chooseRecordingFormat(
        [](const QMediaFormat& candidate) { return candidate.isSupported(QMediaFormat::Encode); });
    if (!format) {
        showProblem(
            QStringLiteral("This system has no video encoder for recording. Install "
                           "the GStreamer good and ugly plug-ins."));
        return;
    }
    // Must come before the path is chosen, since newRecordingPath does not create the folder. An
    // existing folder counts as success.
    if (!QDir().mkpath(recordingsFolder_)) {
        showProblem(
            QStringLiteral("Cannot create the folder %1.").arg(recordingsFolder_.toHtmlEscaped()));
        return;
    }
    // Taken from the chosen format, so the file's extension matches its container.
    const QString suffix = format->mimeType().preferredSuffix();
    recorder_->setMediaFormat(*format);
    recorder_->setOutputLocation(QUrl::fromLocalFile(
        newRecordingPath(recordingsFolder_, QDateTime::currentDateTime(), suffix)));
    recorder_->record();
}

// Any state but stopped shows the stop image, while the red time label is for actual recording
// only. The file is examined only in the stopped state.
void CaptureViewController::recorderStateChanged(QMediaRecorder::RecorderState state) {
    recordBtn->setSelected(state != QMediaRecorder::StoppedState);
    timeLbl->setStyleSheet(timeLabelStyle(state == QMediaRecorder::RecordingState));
    if (state != QMediaRecorder::StoppedState) {
        return;
    }
    // Asks where the recorder really wrote, which need not be the location that was requested.
    const QString path = recorder_->actualLocation().toLocalFile();
    // Nothing is reported here: cancelClick has its own report, and a discarded clip is not a
    // result.
    if (discardRecording_) {
        QFile::remove(path);
        return;
    }
    // QFileInfo gives size 0 for a file that does not exist, so this covers a missing file as well
    // as an empty one.
    if (path.isEmpty() || QFileInfo(path).size() == 0) {
        // A panel already on view holds the more exact reason, such as the recorder's own error,
        // and is not overwritten.
        if (problemView->isHidden()) {
            showProblem(QStringLiteral("Nothing was recorded. Try again."));
        }
        return;
    }
    report(MediaInfo{QString::fromLatin1(kUTTypeMovie), QUrl::fromLocalFile(path)});
}

void CaptureViewController::cancelClick(QWidget* /*sender*/) {
    if (recorder_ != nullptr && recorder_->recorderState() != QMediaRecorder::StoppedState) {
        // Has to be set before stop(): the recorder may report StoppedState during that call, and
        // the partial clip would then be reported as a result.
        discardRecording_ = true;
        recorder_->stop();
    }
    report(std::nullopt);
}

// Covers leaving the screen by other routes than Cancel. A recording still running is discarded,
// with the flag again set before stop(), while a completed clip is kept because its recorder is
// already stopped. The camera is switched off in either case.
void CaptureViewController::viewWillDisappear(bool /*animated*/) {
    if (recorder_ != nullptr && recorder_->recorderState() != QMediaRecorder::StoppedState) {
        discardRecording_ = true;
        recorder_->stop();
    }
    if (camera_ != nullptr) {
        camera_->stop();
    }
}

// Swaps the preview for the message panel and blocks recording. `text` is shown as rich text, so
// callers escape whatever they insert. The preview is tested first because it does not exist when
// no camera was found.
void CaptureViewController::showProblem(const QString& text) {
    messageLbl->setText(text);
    problemView->show();
    if (previewView) {
        previewView->hide();
    }
    recordBtn->setEnabled(false);
}

void CaptureViewController::report(std::optional<MediaInfo> picked) {
    if (reported_) {
        return;
    }
    // Set before the callback runs, so a second report made from inside it returns at once.
    // finished_ is therefore called at most once: with the clip, or with nothing after Cancel.
    reported_ = true;
    finished_(std::move(picked));
}

}  // namespace velora::platform
