/*
 * Makes the capture screen's decisions as free functions that keep no state. What the machine
 * offers comes in as arguments, a list of camera summaries and a canEncode callback, so the
 * choices do not query devices or codecs themselves. The one outside lookup is newRecordingPath
 * checking which file names exist. Where nothing fits, the camera and format choices return an
 * empty optional for the caller to handle.
 */
#include "platform/media-input/CaptureSettings.h"

#include <QDir>
#include <QFileInfo>

namespace velora::platform {

std::optional<qsizetype> chooseCamera(const QList<CameraSummary>& cameras,
                                      ImagePickerCameraDevice wanted) {
    if (cameras.isEmpty()) {
        return std::nullopt;
    }
    // Anything other than front counts as a wish for the back camera.
    const QCameraDevice::Position facing = wanted == ImagePickerCameraDevice::front
                                               ? QCameraDevice::FrontFace
                                               : QCameraDevice::BackFace;
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        if (cameras[i].position == facing) {
            return i;
        }
    }
    // Reached when no camera reports the wanted side, as with cameras whose position is
    // unspecified. Given two of those with the second marked default, the result is 1.
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        if (cameras[i].isDefault) {
            return i;
        }
    }
    return 0;
}

QMediaRecorder::Quality recorderQuality(ImagePickerQualityType quality) {
    switch (quality) {
        case ImagePickerQualityType::high:
            return QMediaRecorder::HighQuality;
        case ImagePickerQualityType::medium:
            return QMediaRecorder::NormalQuality;
        case ImagePickerQualityType::low:
            return QMediaRecorder::LowQuality;
    }
    // Reached only by a value outside the three enumerators. The switch has no default, so a
    // compiler can warn when a new enumerator is not handled.
    return QMediaRecorder::NormalQuality;
}

std::optional<QMediaFormat> chooseRecordingFormat(
    const std::function<bool(const QMediaFormat&)>& canEncode) {
    struct Choice {
        QMediaFormat::FileFormat file;
        QMediaFormat::VideoCodec video;
        QMediaFormat::AudioCodec audio;
    };
    static constexpr Choice preferences[] = {
        {QMediaFormat::MPEG4, QMediaFormat::VideoCodec::H264, QMediaFormat::AudioCodec::AAC},
        {QMediaFormat::MPEG4, QMediaFormat::VideoCodec::H264, QMediaFormat::AudioCodec::MP3},
        {QMediaFormat::QuickTime, QMediaFormat::VideoCodec::H264, QMediaFormat::AudioCodec::AAC},
        {QMediaFormat::QuickTime, QMediaFormat::VideoCodec::H264, QMediaFormat::AudioCodec::MP3},
        {QMediaFormat::Matroska, QMediaFormat::VideoCodec::H264, QMediaFormat::AudioCodec::Opus},
        {QMediaFormat::WebM, QMediaFormat::VideoCodec::VP9, QMediaFormat::AudioCodec::Opus},
        {QMediaFormat::WebM, QMediaFormat::VideoCodec::VP8, QMediaFormat::AudioCodec::Vorbis},
    };
    // Order decides: the first accepted entry wins and later ones are not asked about. Container
    // and both codecs are tested together, so an encoder with H.264 but neither AAC nor MP3 falls
    // through to Matroska with Opus, if it can write that.
    for (const Choice& choice : preferences) {
        QMediaFormat format(choice.file);
        format.setVideoCodec(choice.video);
        format.setAudioCodec(choice.audio);
        if (canEncode(format)) {
            return format;
        }
    }
    return std::nullopt;
}

QString newRecordingPath(const QString& folder, const QDateTime& now, const QString& suffix) {
    const QDir dir(folder);
    const QString stem =
        QStringLiteral("Velora ") + now.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = dir.filePath(stem + QLatin1Char('.') + suffix);
    // Two recordings begun in the same second share a stem, so the second gets " 2" before the
    // dot. Counting goes on until a free name is found; the file itself is not created here.
    for (int copy = 2; QFileInfo::exists(path); ++copy) {
        path = dir.filePath(QStringLiteral("%1 %2.%3").arg(stem).arg(copy).arg(suffix));
    }
    return path;
}

}  // namespace velora::platform
