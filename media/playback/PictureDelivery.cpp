/*
 * Callers' settings live in atomics and a mutex-guarded pointer that the decoding thread reads
 * afresh for each picture, so a change takes effect without stopping the decoder.
 */
#include "media/playback/PictureDelivery.h"

namespace media {

void PictureDelivery::setFitBox(Size box) {
    fitWidth_.store(box.width);
    fitHeight_.store(box.height);
}

void PictureDelivery::setProcessor(PictureProcessor processor) {
    // An empty function becomes a null pointer, which make() takes as no processing.
    auto shared =
        processor ? std::make_shared<const PictureProcessor>(std::move(processor)) : nullptr;
    std::lock_guard lock(mutex_);
    processor_ = std::move(shared);
}

void PictureDelivery::setPresentationClock(std::optional<Time> now) {
    clockMicroseconds_.store(now ? now->convertScale(1000000).value : kNotPlaying);
}

bool PictureDelivery::isLate(Time time) const {
    // Later than this behind the clock, a picture would only be dropped by the presenter.
    constexpr int64_t kLateMicroseconds = 50000;
    int64_t clock = clockMicroseconds_.load();
    // With the clock at 1000000, a picture at 940000 is late (990000 < 1000000), one at 950000 is
    // not.
    return clock != kNotPlaying && time.convertScale(1000000).value + kLateMicroseconds < clock;
}

Picture PictureDelivery::make(UprightRgbaConverter& converter, const AVFrame& frame, Time time,
                              uint64_t generation, std::optional<Time> landing) const {
    Picture picture;
    picture.image = converter.convert(frame, {fitWidth_.load(), fitHeight_.load()});
    picture.time = time;
    picture.generation = generation;
    picture.landing = landing;
    std::shared_ptr<const PictureProcessor> processor;
    {
        // Only the pointer is copied under the lock: setProcessor() never waits for a running
        // processor, and a replaced one lives until its call returns.
        std::lock_guard lock(mutex_);
        processor = processor_;
    }
    if (processor && !picture.image.isEmpty()) {
        (*processor)(picture.image, time);
    }
    return picture;
}

}  // namespace media
