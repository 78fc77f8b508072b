#pragma once
// A fixed-capacity queue between one producer thread and one consumer thread.
// Overflow policy: the producer blocks until there is room (nothing is ever dropped); once it
// found the queue full it waits until the consumer has taken half, so that a fast producer and a
// slow consumer hand over in runs rather than waking each other for every item.
// close() wakes both sides: pop() then drains what is left and gives nothing after.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace media {

template <typename T>
class BoundedQueue {
  public:
    explicit BoundedQueue(size_t capacity) : capacity_(capacity), resumeAt_(capacity / 2) {}

    // False when the queue was closed (the item is dropped).
    bool push(T item) {
        std::unique_lock lock(mutex_);
        if (items_.size() >= capacity_) {
            notFull_.wait(lock, [&] { return closed_ || items_.size() <= resumeAt_; });
        }
        if (closed_) {
            return false;
        }
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) {
            return std::nullopt;
        }
        T item = std::move(items_.front());
        items_.pop_front();
        if (items_.size() <= resumeAt_) {
            notFull_.notify_one();
        }
        return item;
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

  private:
    size_t capacity_;
    size_t resumeAt_;  // a producer that found the queue full goes on at this many items
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace media
