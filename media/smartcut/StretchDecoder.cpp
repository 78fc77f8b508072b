#include "media/smartcut/StretchDecoder.h"

#include "media/smartcut/CutPlan.h"

namespace media::smartcut {

std::unique_ptr<StretchDecoder> StretchDecoder::start(const StretchSource& source, int64_t from,
                                                      int64_t to, MediaError* error) {
    const AVRational timeBase = source.scan->pictureTimeBase;
    auto decoder = StreamDecoder::open(source.path, source.streamIndex, error);
    if (!decoder) {
        return nullptr;
    }
    const int64_t seekTicks = decodeStartFor(source.scan->pictures, from, to);
    if (!decoder->seek(timeFromStreamTicks(seekTicks, timeBase.num, timeBase.den))) {
        if (error) {
            *error = {MediaErrorCode::decodeFailed, "The clip could not be read from its start."};
        }
        return nullptr;
    }
    std::unique_ptr<StretchDecoder> stretch(
        new StretchDecoder(std::move(decoder), from, to, timeBase));
    stretch->thread_ = std::thread([raw = stretch.get()] { raw->decode(); });
    return stretch;
}

StretchDecoder::StretchDecoder(std::unique_ptr<StreamDecoder> decoder, int64_t from, int64_t to,
                               AVRational timeBase)
    : decoder_(std::move(decoder)), from_(from), to_(to), timeBase_(timeBase) {}

StretchDecoder::~StretchDecoder() {
    stopping_ = true;  // the pictures before the stretch are not decoded to the end
    queue_.close();    // a push waiting for room gives up, and the thread ends
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<DecodedFrame> StretchDecoder::next() {
    return queue_.pop();
}

void StretchDecoder::decode() {
    while (std::optional<DecodedFrame> decoded = decoder_->next()) {
        const int64_t ticks = streamTicks(decoded->time, timeBase_);
        if (stopping_) {
            break;
        }
        if (ticks < from_) {
            continue;
        }
        if (ticks >= to_ || !queue_.push(std::move(*decoded))) {
            break;
        }
    }
    error_ = decoder_->error();
    queue_.close();
}

}  // namespace media::smartcut
