/*
 * Mixes and encodes the sound on its own thread and passes the packets to the caller through a
 * queue. start() launches run(), which works block by block to the mixer's end, flushes the
 * encoder and closes the queue. An empty next() can mean the end, a failure or a cancellation, so
 * the caller checks error() afterwards.
 */
#include "media/export/SoundPipeline.h"

namespace media {

SoundPipeline::SoundPipeline(const Composition& composition, const AudioMix* mix,
                             AudioEncoder& encoder, const AudioFormat& format,
                             const std::atomic<bool>& cancelled)
    : mixer_(composition, mix, format), encoder_(encoder), format_(format), cancelled_(cancelled) {}

SoundPipeline::~SoundPipeline() {
    // Closing comes before the join because the thread may be waiting for room in a queue that
    // nobody empties any more.
    queue_.close();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SoundPipeline::start() {
    thread_ = std::thread([this] { run(); });
}

double SoundPipeline::endSeconds() const {
    return static_cast<double>(mixer_.endSample()) / format_.sampleRate;
}

std::optional<MediaError> SoundPipeline::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void SoundPipeline::run() {
    PacketSink enqueue = [this](AVPacket* packet, AVRational) {
        PacketPtr copy = makePacket();
        // Moves the data out of the encoder's packet into one the queue can own. A refused push
        // returns false, which stops the encoding.
        av_packet_move_ref(copy.get(), packet);
        return queue_.push(std::move(copy));
    };
    MediaError encodeError;
    bool ok = true;
    int64_t position = 0;
    size_t frameSize = encoder_.frameSize();
    while (ok && position < mixer_.endSample() && !cancelled_) {
        // The last block may be short: 44100 samples in frames of 1024 make 43 full blocks and one
        // of 68.
        size_t frames = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(frameSize), mixer_.endSample() - position));
        const PlanarBuffer& block = mixer_.mix(position, frames);
        if (std::optional<MediaError> mixError = mixer_.error()) {
            std::lock_guard lock(errorMutex_);
            error_ = mixError;
            ok = false;
            break;
        }
        ok = encoder_.encode(block, frames, enqueue, &encodeError);
        position += static_cast<int64_t>(frames);
    }
    if (ok && !cancelled_) {
        ok = encoder_.flush(enqueue, &encodeError);
    }
    if (!ok) {
        std::lock_guard lock(errorMutex_);
        // An error already stored by the mixer is kept, and a stop that is not marked encodeFailed
        // leaves none.
        if (!error_ && encodeError.code == MediaErrorCode::encodeFailed) {
            error_ = encodeError;
        }
    }
    // Closed last, after error_ is set, so a caller who sees the queue end can already read the
    // reason.
    queue_.close();
}

}  // namespace media
