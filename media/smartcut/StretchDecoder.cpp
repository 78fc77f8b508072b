/*
 * Feeds one stretch of decoded pictures to the caller through a bounded queue. start() opens the
 * clip, seeks to where decoding has to begin and only then launches the thread, which runs
 * decode(). That loop pushes pictures, next() takes them out, and closing the queue ends either
 * side.
 */
#include "media/smartcut/StretchDecoder.h"

#include "media/smartcut/CutPlan.h"

namespace media::smartcut {

std::unique_ptr<StretchDecoder> StretchDecoder::start(const StretchSource& source,
                                                      StretchTicks stretch, MediaError* error,
                                                      int threads) {
    const AVRational timeBase = source.scan->pictureTimeBase;
    auto decoder = StreamDecoder::open(source.path, source.streamIndex, error, threads);
    if (!decoder) {
        return nullptr;
    }
    const int64_t seekTicks = decodeStartFor(source.scan->pictures, stretch.from, stretch.to);
    if (!decoder->seek(timeFromStreamTicks(seekTicks, timeBase.num, timeBase.den))) {
        if (error) {
            *error = {MediaErrorCode::decodeFailed, "The clip could not be read from its start."};
        }
        return nullptr;
    }
    if (const std::optional<PictureCodec> codec = source.codec) {
        // Only what the stretch's pictures depend on is decoded before it.
        decoder->skipPackets(
            [codec, stretch, lengthSize = source.lengthSize](const AVPacket& packet) {
                // Kept for the decoder: packets without a time, those at or past the stretch's
                // start, and key frames; only the rest are tested for being unreferenced.
                if (packet.pts == AV_NOPTS_VALUE || packet.pts >= stretch.from ||
                    (packet.flags & AV_PKT_FLAG_KEY)) {
                    return false;
                }
                return isUnreferencedSample(
                    *codec, std::span<const uint8_t>(packet.data, static_cast<size_t>(packet.size)),
                    lengthSize);
            });
    }
    std::unique_ptr<StretchDecoder> decoding(
        new StretchDecoder(std::move(decoder), stretch, timeBase));
    // The thread holds a plain pointer to the heap object, which stays put when the unique_ptr is
    // returned; the destructor joins before any member goes.
    decoding->thread_ = std::thread([raw = decoding.get()] { raw->decode(); });
    return decoding;
}

StretchDecoder::StretchDecoder(std::unique_ptr<StreamDecoder> decoder, StretchTicks stretch,
                               AVRational timeBase)
    : decoder_(std::move(decoder)), stretch_(stretch), timeBase_(timeBase) {}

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

// Keeps times in [from, to): for 3000 to 6000, a picture at 2000 is dropped, 3000 is pushed and
// 6000 ends the loop.
void StretchDecoder::decode() {
    while (std::optional<DecodedFrame> decoded = decoder_->next()) {
        const int64_t ticks = streamTicks(decoded->time, timeBase_);
        if (stopping_) {
            break;
        }
        if (ticks < stretch_.from) {
            continue;
        }
        if (ticks >= stretch_.to || !queue_.push(std::move(*decoded))) {
            break;
        }
    }
    // Written before the close, so a reader whose next() gave nothing finds it set.
    error_ = decoder_->error();
    queue_.close();
}

}  // namespace media::smartcut
