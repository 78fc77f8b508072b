#include "media/export/RetimedCopySound.h"

#include <algorithm>

#include "media/export/AudioEncoder.h"
#include "media/export/SoundMixer.h"

namespace media {
namespace {

// AAC-LC's frame: the chunks' boundaries fall on whole frames of the one output stream.
constexpr int64_t kAacFrame = 1024;
// Frames each chunk's encoder is given ahead of the chunk: the frame before the chunk's first
// overlaps it, and its psychoacoustic model and bit allocation settle over the ones before.
constexpr int64_t kEncoderLeadFrames = 3;
// Frames after the chunk's end: the last kept frame overlaps the next one.
constexpr int64_t kEncoderTrailFrames = 2;
// Seconds of sound each chunk's stretcher is given before the crossfade, for it to settle.
constexpr double kStretcherLeadSeconds = 0.15;
constexpr int64_t kMixBlock = 4096;

}  // namespace

int64_t RetimedCopySound::chunkFrames(int64_t totalFrames, int sampleRate, int workers) {
    const int64_t shortest = 2 * static_cast<int64_t>(sampleRate);
    const int64_t longest = 10 * static_cast<int64_t>(sampleRate);
    const int64_t even = totalFrames / (4 * std::max(1, workers));
    const int64_t frames = std::clamp(even, shortest, longest);
    return (frames + kAacFrame - 1) / kAacFrame * kAacFrame;
}

RetimedCopySound::RetimedCopySound(const Composition& composition, const AudioFormat& format,
                                   bool globalHeader, const std::atomic<bool>& cancelled,
                                   int workers)
    : composition_(composition),
      format_(format),
      globalHeader_(globalHeader),
      cancelled_(cancelled),
      shape_(SpliceShape::forRate(format.sampleRate)) {
    totalFrames_ = SoundMixer(composition, nullptr, format).endSample();
    // Chunks of one length but the last, which takes the rest: the last to be stretched holds
    // up the end, so it is no longer than the others, nor so short that the encoder frames
    // around its start would reach past it.
    int64_t length = chunkFrames(totalFrames_, format.sampleRate, workers);
    int64_t count = std::max<int64_t>(1, (totalFrames_ + length - 1) / length);
    length = std::max(kAacFrame, (totalFrames_ / count + kAacFrame - 1) / kAacFrame * kAacFrame);
    count = std::max<int64_t>(1, (totalFrames_ + length - 1) / length);
    if (count > 1 && totalFrames_ - (count - 1) * length < format.sampleRate / 2) {
        --count;
    }
    chunks_.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        Chunk& chunk = chunks_[static_cast<size_t>(i)];
        chunk.start = i * length;
        chunk.end = i + 1 == count ? totalFrames_ : (i + 1) * length;
    }
    chunks_.front().placed = true;
    workerCount_ = static_cast<size_t>(std::clamp<int64_t>(workers, 1, count));
    aheadLimit_ = 2 * workerCount_ + 2;
}

RetimedCopySound::~RetimedCopySound() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void RetimedCopySound::start() {
    for (size_t i = 0; i < workerCount_; ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

double RetimedCopySound::endSeconds() const {
    return static_cast<double>(totalFrames_) / format_.sampleRate;
}

std::optional<MediaError> RetimedCopySound::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void RetimedCopySound::fail(const MediaError& error) {
    {
        std::lock_guard lock(mutex_);
        if (!error_) {
            error_ = error;
        }
    }
    changed_.notify_all();
}

PacketPtr RetimedCopySound::next() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] {
            return stopping_ || error_ || handing_ >= chunks_.size() || chunks_[handing_].encoded;
        });
        if (stopping_ || error_ || handing_ >= chunks_.size()) {
            return nullptr;
        }
        Chunk& chunk = chunks_[handing_];
        if (!chunk.packets.empty()) {
            PacketPtr packet = std::move(chunk.packets.front());
            chunk.packets.pop_front();
            return packet;
        }
        ++handing_;  // lets the workers stretch one chunk further ahead
        changed_.notify_all();
    }
}

RetimedCopySound::Job RetimedCopySound::claim(size_t& index) {
    for (size_t k = handing_; k < chunks_.size(); ++k) {
        Chunk& chunk = chunks_[k];
        if (chunk.encodeClaimed) {
            continue;
        }
        const bool nextReady = k + 1 == chunks_.size() || chunks_[k + 1].stretched;
        if (chunk.stretched && chunk.placed && nextReady) {
            chunk.encodeClaimed = true;
            index = k;
            return Job::encode;
        }
        break;  // encodes run in order: a later one needs this one's placing
    }
    if (nextStretch_ < chunks_.size() && nextStretch_ < handing_ + aheadLimit_) {
        chunks_[nextStretch_].stretchClaimed = true;
        index = nextStretch_++;
        return Job::stretch;
    }
    return Job::none;
}

void RetimedCopySound::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        size_t index = 0;
        Job job = Job::none;
        changed_.wait(lock, [&] {
            if (stopping_ || error_) {
                return true;
            }
            job = claim(index);
            return job != Job::none || chunks_.back().encodeClaimed;
        });
        if (job == Job::none) {
            return;
        }
        lock.unlock();
        bool done = false;
        if (job == Job::stretch) {
            auto stretched = std::make_unique<StretchedChunk>();
            done = stretch(index, *stretched);
            lock.lock();
            chunks_[index].stretched = std::move(stretched);
        } else {
            done = encode(index);
            lock.lock();
            chunks_[index].encoded = done;
            releaseDone(index);
        }
        if (!done && !error_) {
            stopping_ = true;  // cancelled
        }
        changed_.notify_all();
    }
}

bool RetimedCopySound::stretch(size_t index, StretchedChunk& into) {
    const Chunk& chunk = chunks_[index];
    // The stretcher settles before the crossfade with the chunk before and the widest slide.
    const int64_t lead = static_cast<int64_t>(kStretcherLeadSeconds * format_.sampleRate) +
                         shape_.fade / 2 + shape_.maxShift;
    const int64_t trail = shape_.fade / 2 + shape_.maxShift + kEncoderTrailFrames * kAacFrame;
    const int64_t from = index == 0 ? 0 : std::max<int64_t>(0, chunk.start - lead);
    const int64_t to = std::min(totalFrames_, chunk.end + trail);
    const std::shared_ptr<Composition> part = composition_.clippedTo(
        makeRangeFromStartToEnd(Time(from, format_.sampleRate), Time(to, format_.sampleRate)));
    SoundMixer mixer(*part, nullptr, format_);
    into.start = from;
    into.samples = makePlanarBuffer(format_, 0);
    for (std::vector<float>& channel : into.samples) {
        channel.reserve(static_cast<size_t>(to - from));
    }
    for (int64_t position = 0; position < to - from; position += kMixBlock) {
        if (cancelled_) {
            return false;
        }
        const auto frames = static_cast<size_t>(std::min(kMixBlock, to - from - position));
        const PlanarBuffer& block = mixer.mix(position, frames);
        if (std::optional<MediaError> mixError = mixer.error()) {
            fail(*mixError);
            return false;
        }
        for (size_t c = 0; c < block.size(); ++c) {
            into.samples[c].insert(into.samples[c].end(), block[c].begin(),
                                   block[c].begin() + static_cast<std::ptrdiff_t>(frames));
        }
    }
    return true;
}

bool RetimedCopySound::encode(size_t index) {
    const bool last = index + 1 == chunks_.size();
    std::vector<const StretchedChunk*> window;
    std::vector<int64_t> boundaries;
    {
        std::unique_lock lock(mutex_);
        if (!last) {
            // Places the next chunk now, so that its own encode may start beside this one. Its
            // samples and this chunk's place no longer change; only this encode sets its shift.
            StretchedChunk* next = chunks_[index + 1].stretched.get();
            const StretchedChunk* own = chunks_[index].stretched.get();
            lock.unlock();
            const int64_t shift = bestShift(*own, *next, chunks_[index + 1].start, shape_);
            lock.lock();
            next->shift = shift;
            chunks_[index + 1].placed = true;
        }
        for (size_t k = index == 0 ? 0 : index - 1; k <= index + (last ? 0 : 1); ++k) {
            window.push_back(chunks_[k].stretched.get());
            boundaries.push_back(chunks_[k].start);
        }
        boundaries.push_back(chunks_[index + (last ? 0 : 1)].end);
    }
    changed_.notify_all();

    const Chunk& chunk = chunks_[index];
    const int64_t from = std::max<int64_t>(0, chunk.start - kEncoderLeadFrames * kAacFrame);
    const int64_t to = last ? totalFrames_ : chunk.end + kEncoderTrailFrames * kAacFrame;
    PlanarBuffer samples;
    renderSpliced(window, boundaries, from, to, shape_, samples);

    MediaError encodeError;
    std::unique_ptr<AudioEncoder> encoder =
        AudioEncoder::create(format_, globalHeader_, &encodeError);
    if (!encoder) {
        fail(encodeError);
        return false;
    }
    std::deque<PacketPtr> kept;
    // Only the chunk's own frames: the first chunk keeps the encoder's priming frame, the last
    // its closing ones.
    PacketSink keep = [&](AVPacket* packet, AVRational) {
        const int64_t pts = packet->pts + from;
        if ((index == 0 || pts >= chunk.start) && (last || pts < chunk.end)) {
            PacketPtr copy = makePacket();
            av_packet_move_ref(copy.get(), packet);
            copy->pts = pts;
            copy->dts = pts;
            kept.push_back(std::move(copy));
        }
        return true;
    };
    PlanarBuffer block = makePlanarBuffer(format_, 0);
    for (int64_t position = 0; position < to - from; position += kAacFrame) {
        if (cancelled_) {
            return false;
        }
        const auto frames = static_cast<size_t>(std::min(kAacFrame, to - from - position));
        for (size_t c = 0; c < block.size(); ++c) {
            const auto begin = samples[c].begin() + static_cast<std::ptrdiff_t>(position);
            block[c].assign(begin, begin + static_cast<std::ptrdiff_t>(frames));
        }
        if (!encoder->encode(block, frames, keep, &encodeError)) {
            fail(encodeError);
            return false;
        }
    }
    if (!encoder->flush(keep, &encodeError)) {
        fail(encodeError);
        return false;
    }
    std::lock_guard lock(mutex_);
    chunks_[index].packets = std::move(kept);
    return true;
}

void RetimedCopySound::releaseDone(size_t index) {
    // A chunk's samples serve its own encode and its neighbours'.
    auto encodedOrAbsent = [&](size_t k) { return k >= chunks_.size() || chunks_[k].encoded; };
    for (size_t k = index == 0 ? 0 : index - 1; k <= index + 1 && k < chunks_.size(); ++k) {
        if ((k == 0 || encodedOrAbsent(k - 1)) && encodedOrAbsent(k) && encodedOrAbsent(k + 1)) {
            chunks_[k].stretched.reset();
        }
    }
}

}  // namespace media
