#include "media/smartcut/StretchDecoder.h"

#include "media/smartcut/CutPlan.h"

namespace media::smartcut {

std::unique_ptr<StretchDecoder> StretchDecoder::start(const StretchSource& source,
                                                      std::vector<StretchTicks> stretches,
                                                      MediaError* error) {
    auto decoder = StreamDecoder::open(source.path, source.streamIndex, error);
    if (!decoder) {
        return nullptr;
    }
    std::unique_ptr<StretchDecoder> stretch(
        new StretchDecoder(std::move(decoder), source, std::move(stretches)));
    if (!stretch->stretches_.empty() && !stretch->seekTo(0)) {
        if (error) {
            *error = {MediaErrorCode::decodeFailed, "The clip could not be read from its start."};
        }
        return nullptr;
    }
    stretch->thread_ = std::thread([raw = stretch.get()] { raw->decode(); });
    return stretch;
}

StretchDecoder::StretchDecoder(std::unique_ptr<StreamDecoder> decoder, const StretchSource& source,
                               std::vector<StretchTicks> stretches)
    : decoder_(std::move(decoder)),
      scan_(*source.scan),
      codec_(source.codec),
      lengthSize_(source.lengthSize),
      stretches_(std::move(stretches)) {
    if (!codec_) {
        return;
    }
    // Only what the stretch's pictures depend on is decoded before it.
    decoder_->skipPackets([this](const AVPacket& packet) {
        if (packet.pts == AV_NOPTS_VALUE || packet.pts >= shownFrom_ ||
            (packet.flags & AV_PKT_FLAG_KEY)) {
            return false;
        }
        const std::optional<std::vector<NalUnit>> units = splitLengthPrefixed(
            std::span<const uint8_t>(packet.data, static_cast<size_t>(packet.size)), lengthSize_);
        return units && isUnreferencedPicture(*codec_, *units);
    });
}

StretchDecoder::~StretchDecoder() {
    stopping_ = true;  // the pictures before the stretch are not decoded to the end
    queue_.close();    // a push waiting for room gives up, and the thread ends
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<StretchPicture> StretchDecoder::next() {
    return queue_.pop();
}

bool StretchDecoder::seekTo(size_t index) {
    const StretchTicks& stretch = stretches_[index];
    const AVRational timeBase = scan_.pictureTimeBase;
    const int64_t seekTicks = decodeStartFor(scan_.pictures, stretch.from, stretch.to);
    shownFrom_ = stretch.from;
    return decoder_->seek(timeFromStreamTicks(seekTicks, timeBase.num, timeBase.den));
}

void StretchDecoder::decode() {
    const AVRational timeBase = scan_.pictureTimeBase;
    for (size_t index = 0; index < stretches_.size() && !stopping_; ++index) {
        if (index > 0 && !seekTo(index)) {
            error_ = MediaError{MediaErrorCode::decodeFailed,
                                "The clip could not be read from where a part to re-encode "
                                "starts."};
            break;
        }
        const StretchTicks& stretch = stretches_[index];
        while (std::optional<DecodedFrame> decoded = decoder_->next()) {
            const int64_t ticks = streamTicks(decoded->time, timeBase);
            if (stopping_ || ticks >= stretch.to) {
                break;
            }
            if (ticks >= stretch.from && !queue_.push({std::move(*decoded), index})) {
                break;
            }
        }
        if (decoder_->error()) {
            error_ = decoder_->error();
            break;
        }
    }
    queue_.close();
}

}  // namespace media::smartcut
