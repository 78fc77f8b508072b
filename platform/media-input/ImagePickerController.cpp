/*
 * Passes the picker's settings to MediaSources and its outcome to the delegate. An outcome does
 * not close the picker: presented_ stays true until dismiss(), which the delegate has to call.
 */
#include "platform/media-input/ImagePickerController.h"

#include <QPointer>

namespace velora::platform {

ImagePickerController::ImagePickerController(MediaSources& sources, QObject* parent)
    : QObject(parent), sources_(sources) {}

ImagePickerController::~ImagePickerController() {
    if (presented_) {
        sources_.close(false, {});
    }
}

bool ImagePickerController::present(ui::ViewController& presenter, bool animated) {
    if (presented_) {
        return false;
    }
    const PickerRequest request{sourceType, mediaTypes, videoQuality, cameraDevice};
    // The sources may hold the callback longer than this picker lives; the guarded pointer turns a
    // late outcome into nothing.
    QPointer<ImagePickerController> self(this);
    presented_ =
        sources_.open(request, presenter, animated, [self](std::optional<MediaInfo> picked) {
            if (self) {
                self->finished(std::move(picked));
            }
        });
    return presented_;
}

bool ImagePickerController::dismiss(bool animated, std::function<void()> completion) {
    if (!presented_) {
        return false;
    }
    // Reset before closing, so that the completion may present the picker again.
    presented_ = false;
    sources_.close(animated, std::move(completion));
    return true;
}

void ImagePickerController::finished(std::optional<MediaInfo> picked) {
    if (delegate == nullptr) {
        dismiss(true);
    } else if (picked) {
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, *picked);
    } else {
        delegate->imagePickerControllerDidCancel(*this);
    }
}

}  // namespace velora::platform
