#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "Tracksew/TracksewMainQueue.h"

namespace {

// Tasks in order; an empty entry is a stop.
struct MainQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::optional<TracksewTask>> entries;
    TracksewExecutor dispatcher;

    // Notifies under the lock: the runner may take the entry, finish, and let the queue be
    // destroyed at exit as soon as the lock is free, so nothing may touch it after that.
    void push(std::optional<TracksewTask> entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
        posted.notify_one();
    }
};

MainQueue& mainQueue() {
    static MainQueue queue;
    return queue;
}

}  // namespace

namespace TracksewMainQueue {

void post(TracksewTask task) {
    if (!task) {
        return;
    }
    MainQueue& queue = mainQueue();
    TracksewExecutor dispatcher;
    {
        std::lock_guard lock(queue.mutex);
        dispatcher = queue.dispatcher;
    }
    if (dispatcher) {
        dispatcher(std::move(task));
    } else {
        queue.push(std::move(task));
    }
}

TracksewExecutor executor() {
    return [](TracksewTask task) { post(std::move(task)); };
}

void run() {
    MainQueue& queue = mainQueue();
    for (;;) {
        std::optional<TracksewTask> entry;
        {
            std::unique_lock lock(queue.mutex);
            queue.posted.wait(lock, [&] { return !queue.entries.empty(); });
            entry = std::move(queue.entries.front());
            queue.entries.pop_front();
        }
        if (!entry) {
            return;
        }
        (*entry)();  // the task and what it holds go before the next one runs
    }
}

void stop() {
    mainQueue().push(std::nullopt);
}

void setDispatcher(TracksewExecutor dispatcher) {
    MainQueue& queue = mainQueue();
    std::lock_guard lock(queue.mutex);
    queue.dispatcher = std::move(dispatcher);
}

}  // namespace TracksewMainQueue
