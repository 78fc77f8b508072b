#pragma once
// The capture screen's choices, kept apart from the camera so they can be checked without one:
// which camera, which recorder quality, which file format, and where the movie goes. Any thread.

#include "platform/media-input/ImagePickerController.h"

#include <QCameraDevice>
#include <QDateTime>
#include <QList>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QString>

#include <functional>
#include <optional>

namespace velora::platform {

struct CameraSummary {
    QCameraDevice::Position position = QCameraDevice::UnspecifiedPosition;
    bool isDefault = false;
};

// Index into `cameras` of the first one facing as `wanted`; of the default camera (the first
// one when none is marked default) when none faces that way; nothing when there is no camera.
std::optional<qsizetype> chooseCamera(const QList<CameraSummary>& cameras,
                                      ImagePickerCameraDevice wanted);

QMediaRecorder::Quality recorderQuality(ImagePickerQualityType quality);

// The first format the recorder can write, in Velora's order of preference: MPEG-4 with H.264
// and AAC (what the phone's camera makes), then with MP3, then QuickTime, Matroska and WebM with
// the codecs Velora's media layer reads. Nothing when the recorder can write none of them.
std::optional<QMediaFormat> chooseRecordingFormat(
    const std::function<bool(const QMediaFormat&)>& canEncode);

// A new file name in `folder` for a recording made at `now`: "Velora yyyy-MM-dd HH.mm.ss.SUFFIX",
// with " 2", " 3", ... added when that name is taken. The folder is not created.
QString newRecordingPath(const QString& folder, const QDateTime& now, const QString& suffix);

}  // namespace velora::platform
