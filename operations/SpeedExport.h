#pragma once
// What every speed render shares: the clip's first picture track and first sound track put in a
// composition over the clip's whole duration, retimed together by the caller's step (sound first,
// each right after its own insertion), and exported as H.264 + AAC MPEG-4 into the speed working
// file (or the caller's output), which is replaced only once the new movie is complete. Call
// from any thread; the callbacks run once, on an export thread or before this returns.
#include <functional>
#include <memory>
#include <string>

#include "media/ExportSession.h"
#include "operations/RenderCallbacks.h"
#include "operations/RunningOperation.h"

namespace velora {

// Retimes one track of the composition whose `range` holds the clip; false when it cannot.
using RetimeTrack = std::function<bool(media::CompositionTrack& track, media::TimeRange range)>;

// Which pictures a speed render writes: the source's own at their new times, or, at the source's
// frame rate, those and the pictures between them built from the motion (smooth slow motion).
enum class SpeedPictures { sourceOnly, smooth };

struct SpeedExportRequest {
    std::string outputPath;  // the speed working file when empty
    SpeedPictures pictures = SpeedPictures::sourceOnly;
    std::shared_ptr<RunningOperation> running;  // follows and cancels the export; may be empty
};

// Starts the export of `asset` retimed by `retime` as `request` says. Gives the running export, or
// nothing when it ended before exporting (failure has then been called).
std::shared_ptr<media::ExportSession> startSpeedExport(
    const std::shared_ptr<const media::Asset>& asset, const RetimeTrack& retime,
    const SpeedExportRequest& request, RenderSuccess success, RenderFailure failure);

}  // namespace velora
