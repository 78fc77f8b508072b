/*
 * Builds the function that filters the preview's pictures in place, and works out the movie size
 * it needs. The function captures one filter and the movie size, brings each picture to RGBA8888,
 * then takes one of three routes: filter directly at scale 1, filter directly at a reduced scale,
 * or filter a copy resized to the movie.
 */
#include "editor/FilterPreview.h"

#include "media/Asset.h"
#include "operations/FrameFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace velora::editor {
namespace {

void filterInPlace(FrameFilter& frameFilter, QImage& picture, double pixelScale) {
    frameFilter.apply({picture.bits(), picture.width(), picture.height(), picture.bytesPerLine()},
                      pixelScale);
}

}  // namespace

PreviewPlayer::PictureHandler filterPictureHandler(imaging::FilterId filter, QSize movieSize) {
    // Copies of the handler share this one filter object, which lives until the last copy goes.
    auto frameFilter = std::make_shared<FrameFilter>(filter);
    const bool sizeDependent = imaging::isSizeDependent(filter);
    return [frameFilter, movieSize, sizeDependent](QImage& picture) {
        if (picture.format() != QImage::Format_RGBA8888) {
            picture.convertTo(QImage::Format_RGBA8888);
        }
        // An empty movie size must stop here, since the ratios below divide by its sides.
        if (!sizeDependent || movieSize.isEmpty() || picture.isNull()) {
            filterInPlace(*frameFilter, picture, 1.0);
            return;
        }
        // A 540 x 960 picture of a 1080 x 1920 movie gives 0.5.
        const double pixelScale =
            std::min(static_cast<double>(picture.width()) / movieSize.width(),
                     static_cast<double>(picture.height()) / movieSize.height());
        if (pixelScale < 1.0) {
            filterInPlace(*frameFilter, picture, pixelScale);
            return;
        }
        // Shown bigger than the movie: filter at the movie's own size, exactly as the render.
        const QSize shown = picture.size();
        QImage movieSized =
            picture.scaled(movieSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGBA8888);
        filterInPlace(*frameFilter, movieSized, 1.0);
        picture = movieSized.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
}

QSize uprightPictureSize(const media::Asset& movie) {
    const std::vector<media::AssetTrack> pictures =
        movie.tracksWithMediaType(media::MediaType::video);
    if (pictures.empty()) {
        return {};
    }
    const media::Size upright =
        pictures.front().preferredTransform.apply(pictures.front().naturalSize);
    // A quarter turn can make a side negative: -1080 x 1920 is returned as 1080 x 1920.
    return {static_cast<int>(std::lround(std::abs(upright.width))),
            static_cast<int>(std::lround(std::abs(upright.height)))};
}

}  // namespace velora::editor
