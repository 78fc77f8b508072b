#pragma once
// The sound of a copy whose pictures are only copied, made on every core the copy leaves idle:
// the output cut into chunks of a few seconds, each chunk mixed and stretched by a stretcher of
// its own from a little before its start (so that the stretcher has settled by then), the
// chunks slid into phase and crossfaded (RetimedCopySplice), and each chunk AAC-encoded by an
// encoder of its own from a few frames before its start, of which only the chunk's own packets
// are kept: the frames overlap the same samples on both sides of a boundary, so a decoder joins
// them as it would one encoder's. Workers take the earliest job that can run (an encode once its
// chunk and the next are stretched and placed), and stretch at most a few chunks ahead of the
// packets taken, so memory stays bounded whatever the length. next() is called from one thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/Composition.h"
#include "media/export/EncodedSound.h"
#include "media/export/RetimedCopySplice.h"

namespace media {

class RetimedCopySound final : public EncodedSound {
  public:
    // The composition's sound (no audio mix: the chunks are mixed apart) in `format`, on up to
    // `workers` threads; `globalHeader` as the muxer needs it.
    RetimedCopySound(const Composition& composition, const AudioFormat& format, bool globalHeader,
                     const std::atomic<bool>& cancelled, int workers);
    ~RetimedCopySound() override;

    void start() override;
    PacketPtr next() override;
    double endSeconds() const override;
    std::optional<MediaError> error() const override;

    // The chunk length for `totalFrames` samples of output on `workers` threads: about four
    // chunks a worker, 2 to 10 seconds, whole encoder frames.
    static int64_t chunkFrames(int64_t totalFrames, int sampleRate, int workers);

  private:
    struct Chunk {
        int64_t start = 0;  // output samples this chunk owns
        int64_t end = 0;
        bool stretchClaimed = false;
        std::unique_ptr<StretchedChunk> stretched;  // set once stretched, freed once not needed
        bool placed = false;                        // its shift is known
        bool encodeClaimed = false;
        bool encoded = false;
        std::deque<PacketPtr> packets;
    };
    enum class Job { none, stretch, encode };

    void work();
    // The next job for a worker, claimed; `index` is its chunk. Called with the lock held.
    Job claim(size_t& index);
    bool stretch(size_t index, StretchedChunk& into);
    bool encode(size_t index);
    void releaseDone(size_t index);
    void fail(const MediaError& error);

    const Composition& composition_;
    AudioFormat format_;
    bool globalHeader_;
    const std::atomic<bool>& cancelled_;
    SpliceShape shape_;
    int64_t totalFrames_ = 0;
    size_t workerCount_ = 1;
    size_t aheadLimit_ = 1;  // chunks stretched at most ahead of the first not yet handed out

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Chunk> chunks_;
    size_t nextStretch_ = 0;
    size_t handing_ = 0;  // the chunk whose packets next() hands out
    bool stopping_ = false;
    std::optional<MediaError> error_;
    std::vector<std::thread> workers_;
};

}  // namespace media
