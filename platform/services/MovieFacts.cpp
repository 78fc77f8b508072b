/*
 * Probes a movie and joins the facts that could be read into one line of text; a fact that is
 * missing drops out together with its separator.
 */
#include "platform/services/MovieFacts.h"

#include "media/Asset.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace velora::platform {
namespace {

QString clockText(double seconds) {
    // Rounding comes before the split into units, so 59.6 seconds reads "1:00" and never "0:60";
    // 3725 seconds reads "1:02:05". Negative lengths count as zero.
    const auto total = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const QString tail = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(tail);
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(tail);
}

}  // namespace

QString describeMovie(const QString& moviePath) {
    QStringList parts;
    if (const auto asset = media::Asset::open(QFile::encodeName(moviePath).toStdString())) {
        parts << clockText(asset->duration().seconds());
        const auto pictures = asset->tracksWithMediaType(media::MediaType::video);
        if (!pictures.empty()) {
            const media::AssetTrack& track = pictures.front();
            // The track's transform can turn the picture: a quarter turn swaps width and height
            // and may make one negative, hence the abs below.
            const media::Size shown = track.preferredTransform.apply(track.naturalSize);
            parts << QStringLiteral("%1 × %2")
                         .arg(std::lround(std::abs(shown.width)))
                         .arg(std::lround(std::abs(shown.height)));
        }
    }
    const QFileInfo file(moviePath);
    if (file.isFile()) {
        // SI units count in thousands, so 4,200,000 bytes reads "4.2 MB".
        parts << QLocale(QLocale::English)
                     .formattedDataSize(file.size(), 1, QLocale::DataSizeSIFormat);
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace velora::platform
