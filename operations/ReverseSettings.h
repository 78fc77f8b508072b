#pragma once
// What a reversal may use (a memory budget for decoded pictures, a folder for what does not
// fit, a console log), how its caller follows and stops it, and what it reports having held.
// Any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "operations/ConsoleLog.h"

namespace velora {

// Decoded pictures held at once stay under this many bytes unless the settings say otherwise.
inline constexpr size_t kDefaultFrameMemoryBudgetBytes = size_t{256} << 20;

struct ReverseSettings {
    size_t frameMemoryBudgetBytes = kDefaultFrameMemoryBudgetBytes;
    // Where pictures and sound that do not fit in memory wait, in a file removed as soon as it
    // is made (so nothing outlives the run); empty: the private temporary folder.
    std::string spillDirectory;
    LogSink log = logToConsole;
};

struct ReverseControl {
    std::function<void(double fraction)> progress;  // 0..1, on the working thread
    const std::atomic<bool>* cancelled = nullptr;   // checked between pictures and blocks

    bool isCancelled() const { return cancelled && cancelled->load(); }
    void report(double fraction) const {
        if (progress) {
            progress(fraction);
        }
    }
};

struct ReverseStatistics {
    int64_t frames = 0;          // pictures written
    int64_t segments = 0;        // key-frame intervals decoded, one at a time
    int64_t peakFramesHeld = 0;  // decoded pictures held in memory at once
    int64_t peakBytesHeld = 0;   // their bytes
    int64_t spilledFrames = 0;   // pictures that waited in the spill file
    int64_t repeatedFrames = 0;  // pictures the decoder did not give, shown by a neighbour
    int64_t soundFrames = 0;     // samples per channel reversed
};

}  // namespace velora
