#pragma once
// The bounded queue between a playback decoder's thread (producer) and the presenter (consumer).
// Overflow policy: the producer waits while the queue is full; the consumer never waits. A seek
// restarts the queue: what it holds is dropped, a waiting producer wakes, and items of an older
// generation are refused from then on, so nothing decoded for a previous position is shown.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace media {

template <typename T>
class PlaybackQueue {
  public:
    explicit PlaybackQueue(size_t capacity) : capacity_(capacity) {}

    // Producer: waits for room; false (the item is dropped) when the queue has moved on to a
    // newer generation or was closed meanwhile.
    bool push(T item, uint64_t itemGeneration) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] {
            return closed_ || generation_ != itemGeneration || items_.size() < capacity_;
        });
        if (closed_ || generation_ != itemGeneration) {
            return false;
        }
        items_.push_back(std::move(item));
        return true;
    }

    // Consumer: the front item if `accept` takes it, without waiting.
    template <typename Predicate>
    std::optional<T> popIf(Predicate accept) {
        std::lock_guard lock(mutex_);
        if (items_.empty() || !accept(static_cast<const T&>(items_.front()))) {
            return std::nullopt;
        }
        T item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }

    // Drops everything and starts the next generation; gives its number.
    uint64_t restart() {
        std::lock_guard lock(mutex_);
        items_.clear();
        ++generation_;
        notFull_.notify_all();
        return generation_;
    }

    uint64_t generation() const {
        std::lock_guard lock(mutex_);
        return generation_;
    }

    // Wakes the producer for good: every later push is refused.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notFull_.notify_all();
    }

  private:
    size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable notFull_;
    std::deque<T> items_;
    uint64_t generation_ = 0;
    bool closed_ = false;
};

}  // namespace media
