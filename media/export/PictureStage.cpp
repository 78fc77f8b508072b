#include "media/export/PictureStage.h"

namespace media {

PictureStage::PictureStage(std::unique_ptr<PictureConverter> converter, size_t depth)
    : converter_(std::move(converter)), depth_(depth), waiting_(depth), done_(depth) {
    thread_ = std::thread([this] { run(); });
}

PictureStage::~PictureStage() {
    waiting_.close();
    done_.close();
    thread_.join();
}

void PictureStage::submit(Picture picture) {
    // Never blocks: fewer than `depth` pictures are in flight, so both queues have room.
    ++inFlight_;
    waiting_.push(std::move(picture));
}

PictureStage::Picture PictureStage::takeOldest() {
    std::optional<Picture> picture = done_.pop();
    --inFlight_;
    if (!picture) {
        Picture failed;
        failed.converterFailed = true;
        return failed;
    }
    return std::move(*picture);
}

void PictureStage::run() {
    while (std::optional<Picture> picture = waiting_.pop()) {
        picture->converterFailed =
            !converter_->convert(picture->source.get(), picture->time, picture->converted);
        picture->source.reset();  // the decoder's buffer goes back as soon as it is read
        if (!done_.push(std::move(*picture))) {
            return;
        }
    }
}

}  // namespace media
