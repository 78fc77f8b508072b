/*
 * Rescales each picture at its own size into one reused frame, rebuilding the scaler or the buffer
 * only when the input's properties change.
 */
#include "PictureConverter.h"

#include <stdexcept>

namespace velora::fixtures {

PictureConverter::PictureConverter(AVPixelFormat target, int scaling)
    : target_(target), scaling_(scaling), converted_(allocFrame()) {}

const AVFrame& PictureConverter::convert(const AVFrame& picture,
                                         const std::function<void(SwsContext&)>& setUp) {
    // The old scaler is released, not just read, because sws_getCachedContext either returns it or
    // frees it; keeping ownership here would free it twice.
    scaler_.reset(sws_getCachedContext(scaler_.release(), picture.width, picture.height,
                                       static_cast<AVPixelFormat>(picture.format), picture.width,
                                       picture.height, target_, scaling_, nullptr, nullptr,
                                       nullptr));
    if (!scaler_) {
        throw std::runtime_error("cannot convert decoded pictures for reading");
    }
    if (setUp) {
        setUp(*scaler_);
    }
    // A new frame has width 0, so the first call allocates; after 160 x 120, another 160 x 120
    // picture overwrites the same planes.
    if (converted_->width != picture.width || converted_->height != picture.height) {
        av_frame_unref(converted_.get());
        converted_->format = target_;
        converted_->width = picture.width;
        converted_->height = picture.height;
        check(av_frame_get_buffer(converted_.get(), 0), "cannot allocate a picture");
    }
    sws_scale(scaler_.get(), picture.data, picture.linesize, 0, picture.height, converted_->data,
              converted_->linesize);
    return *converted_;
}

}  // namespace velora::fixtures
