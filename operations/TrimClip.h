#pragma once
// The trim tool's export: the part of a clip between two times, picture and sound alike, as
// H.264 + AAC MPEG-4 into the trim working file (Documents/output/1.mp4). The file written may
// be the clip being trimmed: the new movie replaces it only once complete, after the clip has
// been read to the end. Call from any thread; the completion runs once, on the export's thread
// (or at once, on the calling thread, when the trim fails before exporting).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/ExportSession.h"
#include "operations/ReverseSettings.h"
#include "operations/RunningOperation.h"

namespace velora {

// (nothing, the trimmed clip) on success; (the reason, nothing) on failure, when the file at
// the output path is as it was.
using TrimCompletion = std::function<void(const std::optional<media::MediaError>& error,
                                          const std::optional<std::string>& url)>;

struct TrimOptions {
    // Where to write; the trim working file when empty. Its folder is made when missing.
    std::string outputPath;
    // Gets "failed …" or "cancelled …" when the export ends so.
    LogSink log = logToConsole;
    // Copies the untouched groups of pictures where the clip allows it; `reencode` re-encodes
    // every picture. The result is the same picture for picture either way.
    media::CutMethod cutMethod = media::CutMethod::smartCut;
    // Follows and cancels the export (see RunningOperation); may be empty.
    std::shared_ptr<RunningOperation> running;
};

// Exports trimTimeRange(startSeconds, endSeconds) of `asset`, from the picture shown at the start
// (the last one that starts at or before it, so the result starts on the very picture a player
// shows there, at zero, with its sound from there) to the end (what lies past the clip's end is
// dropped). Refuses a range that is not finite, starts before zero, or holds no picture (or,
// without pictures, no time) of the clip. Gives the running export (for progress and cancel), or
// nothing when the trim ended before exporting (the completion has then run).
std::shared_ptr<media::ExportSession> trimClip(const std::shared_ptr<const media::Asset>& asset,
                                               float startSeconds, float endSeconds,
                                               TrimCompletion completion,
                                               const TrimOptions& options = {});

}  // namespace velora
