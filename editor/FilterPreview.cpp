#include "editor/FilterPreview.h"

#include "operations/FrameFilter.h"

#include <memory>

namespace velora::editor {

PreviewPlayer::PictureHandler filterPictureHandler(imaging::FilterId filter) {
    auto frameFilter = std::make_shared<FrameFilter>(filter);
    return [frameFilter](QImage& picture) {
        if (picture.format() != QImage::Format_RGBA8888) {
            picture.convertTo(QImage::Format_RGBA8888);
        }
        frameFilter->apply(
            {picture.bits(), picture.width(), picture.height(), picture.bytesPerLine()});
    };
}

}  // namespace velora::editor
