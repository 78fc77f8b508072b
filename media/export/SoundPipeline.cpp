/*
 * Mixes a composition's sound and encodes it on two threads joined by bounded queues: mixAll fills
 * mixed_, encodeAll turns its blocks into packets in queue_, and next() hands those to the caller.
 * Closing a queue signals both a normal end and a stop. The first failure is kept under
 * errorMutex_, so a caller that gets a null packet asks error() whether the sound broke off.
 */
#include "media/export/SoundPipeline.h"

namespace media {

SoundPipeline::SoundPipeline(const Composition& composition, const AudioMix* mix,
                             AudioEncoder& encoder, const AudioFormat& format,
                             const std::atomic<bool>& cancelled)
    : mixer_(composition, mix, format), encoder_(encoder), format_(format), cancelled_(cancelled) {}

SoundPipeline::~SoundPipeline() {
    // The queues close before the joins: either thread may be blocked on one of them, and the join
    // would then wait for ever.
    mixed_.close();
    queue_.close();
    if (mixing_.joinable()) {
        mixing_.join();
    }
    if (encoding_.joinable()) {
        encoding_.join();
    }
}

void SoundPipeline::start() {
    mixing_ = std::thread([this] { mixAll(); });
    encoding_ = std::thread([this] { encodeAll(); });
}

double SoundPipeline::endSeconds() const {
    return static_cast<double>(mixer_.endSample()) / format_.sampleRate;
}

std::optional<MediaError> SoundPipeline::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void SoundPipeline::fail(const MediaError& error) {
    std::lock_guard lock(errorMutex_);
    if (!error_) {
        error_ = error;
    }
}

void SoundPipeline::mixAll() {
    int64_t position = 0;
    const size_t frameSize = encoder_.frameSize();
    while (position < mixer_.endSample() && !cancelled_) {
        // The last block may be short: with frames of 1024 and an end at 2500, the blocks hold
        // 1024, 1024 and 452.
        const size_t frames = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(frameSize), mixer_.endSample() - position));
        const PlanarBuffer& block = mixer_.mix(position, frames);
        if (std::optional<MediaError> mixError = mixer_.error()) {
            fail(*mixError);
            break;
        }
        // mix() only lends its block, so the queue gets a copy, cut to `frames` samples per
        // channel; encodeAll reads the count back from the first channel's size.
        PlanarBuffer handed(block.size());
        for (size_t c = 0; c < block.size(); ++c) {
            handed[c].assign(block[c].begin(),
                             block[c].begin() + static_cast<std::ptrdiff_t>(frames));
        }
        if (!mixed_.push(std::move(handed))) {
            break;  // the encoder stopped
        }
        position += static_cast<int64_t>(frames);
    }
    // Ends the encoder's input: after a failure it drains what came before and stops there.
    mixed_.close();
}

void SoundPipeline::encodeAll() {
    PacketSink enqueue = [this](AVPacket* packet, AVRational) {
        PacketPtr copy = makePacket();
        av_packet_move_ref(copy.get(), packet);
        return queue_.push(std::move(copy));
    };
    MediaError encodeError;
    bool ok = true;
    while (std::optional<PlanarBuffer> block = mixed_.pop()) {
        if (cancelled_) {
            break;
        }
        ok = encoder_.encode(*block, block->front().size(), enqueue, &encodeError);
        if (!ok) {
            break;
        }
    }
    // mixAll records a failure before it closes mixed_, so error() already shows it here and the
    // encoder is not flushed.
    if (ok && !cancelled_ && !error()) {
        ok = encoder_.flush(enqueue, &encodeError);
    }
    // A false result alone is no failure, since the sink also refuses packets once queue_ is
    // closed; the code decides what is recorded.
    if (!ok && encodeError.code == MediaErrorCode::encodeFailed) {
        fail(encodeError);
    }
    // Stops the mixer too when the encoder stopped first (a failure, or the muxer went away).
    mixed_.close();
    queue_.close();
}

}  // namespace media
