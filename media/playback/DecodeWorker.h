#pragma once
// The thread of a playback decoder: from start() on, it positions the decoder for the newest seek
// request (older ones are superseded; those posted before start() cost nothing), then decodes ahead
// into a bounded PlaybackQueue until the stream ends, and waits there for the next seek. Seeks are
// posted from any thread; the presenter pops the queue without waiting. The decoding itself is the
// owner's, through the Steps interface.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "media/Time.h"
#include "media/playback/PlaybackQueue.h"

namespace media {

// Where to decode from: the first item of the request's generation is the one shown at `target`,
// or any within the tolerances before and after it.
struct SeekRequest {
    Time target = kCMTimeZero;
    Time toleranceBefore = kCMTimeZero;
    Time toleranceAfter = kCMTimeZero;
    uint64_t generation = 0;
};

enum class DecodeStep {
    more,         // call again
    endOfStream,  // everything up to the end (or to a decoding error) is queued
    superseded,   // a newer request came: the work for this one was dropped
};

template <typename Item>
class DecodeWorker {
  public:
    // Run on the worker's thread only.
    class Steps {
      public:
        virtual ~Steps() = default;
        virtual void position(const SeekRequest& request) = 0;
        virtual DecodeStep decodeNext(const SeekRequest& request) = 0;
    };

    DecodeWorker(Steps& steps, size_t queueCapacity) : steps_(steps), queue_(queueCapacity) {}
    // Stops and joins the thread. An owner that implements Steps keeps its worker as its last
    // member, so the thread ends before anything the steps use is destroyed.
    ~DecodeWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.close();
        }
        requestPosted_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    // Starts decoding: from the newest seek posted so far, or from the beginning. Once only.
    void start() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) {
            return;
        }
        // Taken now, not when the thread gets going: a seek posted before that must still count
        // as newer, or it would be lost.
        SeekRequest first{kCMTimeZero, kCMTimeZero, kCMTimeZero, queue_.generation()};
        if (pending_) {
            first = *std::exchange(pending_, std::nullopt);
        }
        thread_ = std::thread([this, first] { run(first); });
    }

    // Any thread: drops what is queued and decodes from `target` next. Gives the generation
    // that the items of this seek carry.
    uint64_t seek(Time target, Time toleranceBefore, Time toleranceAfter) {
        uint64_t generation;
        {
            std::lock_guard lock(mutex_);
            generation = queue_.restart();
            pending_ = SeekRequest{target, toleranceBefore, toleranceAfter, generation};
        }
        requestPosted_.notify_all();
        return generation;
    }

    // Presenter side: never waits.
    template <typename Predicate>
    std::optional<Item> popIf(Predicate accept) {
        return queue_.popIf(accept);
    }
    bool queueEmpty() const { return queue_.empty(); }
    // True once every item of `generation` has been queued (it may still be in the queue).
    bool isFinished(uint64_t generation) const { return finished_.load() == generation; }

    // Worker side, for the steps.
    bool push(Item item, uint64_t generation) { return queue_.push(std::move(item), generation); }
    bool isSuperseded(uint64_t generation) const { return queue_.generation() != generation; }

  private:
    // The newest request newer than `generation`; with `wait`, waits for one. Nothing once
    // stopping.
    std::optional<SeekRequest> takeNewer(uint64_t generation, bool wait) {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return stopping_ || (pending_ && pending_->generation != generation); };
        if (wait) {
            requestPosted_.wait(lock, ready);
        }
        if (stopping_ || !ready()) {
            return std::nullopt;
        }
        SeekRequest request = *pending_;
        pending_.reset();
        return request;
    }

    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void run(SeekRequest request) {
        // A seek posted before the thread got going replaces the start: nothing is read for it.
        if (std::optional<SeekRequest> newer = takeNewer(request.generation, false)) {
            request = *newer;
        }
        steps_.position(request);
        while (!stopping()) {
            if (auto newer = takeNewer(request.generation, false)) {
                request = *newer;
                steps_.position(request);
                continue;
            }
            DecodeStep step = steps_.decodeNext(request);
            if (step == DecodeStep::more) {
                continue;
            }
            if (step == DecodeStep::endOfStream) {
                finished_.store(request.generation);
            }
            std::optional<SeekRequest> newer = takeNewer(request.generation, true);
            if (!newer) {
                return;
            }
            request = *newer;
            steps_.position(request);
        }
    }

    Steps& steps_;
    PlaybackQueue<Item> queue_;
    std::mutex mutex_;
    std::condition_variable requestPosted_;
    std::optional<SeekRequest> pending_;
    bool stopping_ = false;
    std::atomic<uint64_t> finished_{std::numeric_limits<uint64_t>::max()};
    std::thread thread_;
};

}  // namespace media
