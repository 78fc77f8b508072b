#pragma once
// The library's main queue: tasks run one by one, in the order posted, on the thread that
// drives the queue. Merges hand their progress and outcome to it unless given another executor.
// A plain program drives it with run() and stop(); a host with an event loop of its own
// installs a dispatcher that forwards each task into that loop (the Velora app forwards to Qt's).
#include <functional>

#include "Tracksew/TracksewExport.h"

using TracksewTask = std::function<void()>;
// Runs each task it is given, some time later, on a thread of its choosing.
using TracksewExecutor = std::function<void(TracksewTask task)>;

namespace TracksewMainQueue {

// Queues `task`, or hands it to the installed dispatcher. Any thread.
TRACKSEW_EXPORT void post(TracksewTask task);
// An executor that posts to this queue.
TRACKSEW_EXPORT TracksewExecutor executor();
// Runs queued tasks on the calling thread, waiting for more, until it reaches a stop().
// One thread at a time.
TRACKSEW_EXPORT void run();
// Queues a stop: run() returns once the tasks posted before it have run. Any thread.
TRACKSEW_EXPORT void stop();
// From now on every posted task goes to `dispatcher`, which must run the tasks in order on the
// host's main thread; an empty dispatcher restores the library's queue. Any thread.
TRACKSEW_EXPORT void setDispatcher(TracksewExecutor dispatcher);

}  // namespace TracksewMainQueue
