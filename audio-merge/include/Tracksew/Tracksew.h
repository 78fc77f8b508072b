#pragma once
// Tracksew lays sound files under a movie, each on its own track at its own level and time
// beside the movie's own sound, and exports the mix as one MPEG-4 movie, "merged-video.mp4" in
// Tracksew's private temporary folder. Create one, call merge() from any thread.
//
// Merges export one at a time, in the order they were asked for: as every merge writes the same
// file, the next export starts only after the previous merge's completion has returned (or its
// executor dropped it). A completion that wants to keep the movie moves it away before it
// returns. The process must stay alive until the completions of its merges have run.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tracksew/TracksewError.h"
#include "Tracksew/TracksewExport.h"
#include "Tracksew/TracksewMainQueue.h"
#include "Tracksew/TracksewResult.h"
#include "Tracksew/TracksewTime.h"
#include "Tracksew/TracksewVersion.h"

class TRACKSEW_EXPORT Tracksew {
    class Run;

  public:
    // One input of a merge: a media file, the part of it to take and the level to play it at.
    class TRACKSEW_EXPORT Asset {
      public:
        // Keeps the values given; without a `duration`, opens `localURL` at once and takes the
        // file's whole duration (an invalid time when the file cannot be read).
        Asset(std::filesystem::path localURL, float volume, TracksewTime startTime,
              std::optional<TracksewTime> duration = std::nullopt);

        std::filesystem::path localURL;
        float volume;  // 1 plays the file at its own level
        // The movie: where in its file the part taken begins. A sound: where in the result the
        // sound begins (its file is always taken from the start).
        TracksewTime startTime;
        TracksewTime duration;  // the length taken

        TracksewTimeRange timeRange() const { return {startTime, duration}; }
    };

    // A merge under way, to cancel it. Copyable; any thread; outlives the merge harmlessly.
    class TRACKSEW_EXPORT MergeHandle {
      public:
        MergeHandle() = default;
        // The completion receives TracksewMergeError::exportCancelled and no file is written,
        // unless the merge has already ended.
        void cancel() const;

      private:
        friend class Tracksew;
        explicit MergeHandle(std::weak_ptr<Run> run) : run_(std::move(run)) {}
        std::weak_ptr<Run> run_;
    };

    // The export's fraction done: 0 as it starts, then about ten times a second as it grows,
    // and 1 when it has succeeded.
    using Progress = std::function<void(float fractionDone)>;
    using Completion = std::function<void(TracksewResult result)>;
    // One line: "started", "success", "failed", "cancelled", or an error's description.
    // Called on any thread.
    using LogSink = std::function<void(const std::string& line)>;

    // Progress and outcomes go to the main queue; the log goes to standard error.
    Tracksew();
    // Progress and outcomes go to `executor` (the main queue when empty); the log to `log`
    // (standard error when empty).
    explicit Tracksew(TracksewExecutor executor, LogSink log = {});

    // Mixes the movie's own sound (at `video.volume`) and each entry of `audios` under the
    // movie's picture, from `video.startTime` on for `video.duration`. Entry i plays the first
    // `duration` of its file from `startTime` of the result, at its `volume`; one that ends
    // after the picture lengthens the result. `progress` (optional) and then `completion`
    // (exactly once) are always called through the executor, never before merge() returns.
    // A movie without sound fails with TracksewError::notFoundAudioInVideo before any export.
    MergeHandle merge(const Asset& video, const std::vector<Asset>& audios, Progress progress,
                      Completion completion) const;

  private:
    TracksewExecutor executor_;
    LogSink log_;
};
