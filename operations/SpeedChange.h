#pragma once
// The speed render: the clip's first picture track and first sound track, both scaled to
// duration × 1 / factor (sound keeps its pitch), exported as MPEG-4 into the speed working file:
// the compressed pictures copied with their times scaled where the clip allows it (the lossless
// speed change), H.264 otherwise; the sound AAC. Call from any thread; the callbacks run once, on
// an export thread.
#include <memory>
#include <string>

#include "media/ExportSession.h"
#include "operations/RenderCallbacks.h"
#include "operations/RunningOperation.h"

namespace velora {

struct SpeedRenderOptions {
    // Where to write; the speed working file when empty.
    std::string outputPath;
    // Smooth slow motion: below 1× the result runs at the source's frame rate (60 at most),
    // every source picture at its scaled time and the pictures between them built from the
    // motion. No effect at 1× and above; the sound is the same either way.
    bool smooth = false;
    // Follows and cancels the render (see RunningOperation); may be empty.
    std::shared_ptr<RunningOperation> running;
    // Every picture decoded and encoded again even where the lossless speed change applies.
    bool reencode = false;
};

// The slowest and fastest factors a render accepts.
inline constexpr double kMinimumSpeedFactor = 0.25;
inline constexpr double kMaximumSpeedFactor = 2.0;

// A smooth render's pictures run at the source's rate, but no faster than this.
inline constexpr double kMaximumSmoothFrameRate = 60.0;

// The frame rate of a smooth render of `picture`.
double smoothFrameRate(const media::AssetTrack& picture);

// A speed table entry ("0.25" … "2.0") as a factor, read with "." whatever the locale; 1.0 when
// the text is not a number.
double speedFactorFromString(const std::string& entry);

// Whether a render of `asset` at `factor` copies the compressed pictures (H.264 or HEVC, with
// their times scaled and the stream's timing rewritten, at most 120 pictures a second out and
// within the codec's levels) rather than encoding them again; when not, why not. A smooth render
// below 1× builds new pictures and so never copies (see SpeedRenderOptions).
struct LosslessSpeed {
    bool applies = false;
    std::string reason;  // why not, as a sentence's end: "its pictures are vp9, not H.264 or HEVC"
};
LosslessSpeed losslessSpeedChange(const media::Asset& asset, double factor);

// Starts the render; gives the running export (for progress and cancel), or nothing when the
// render ended before exporting (failure has then been called).
std::shared_ptr<media::ExportSession> renderSpeedChange(const std::string& sourceURL, double factor,
                                                        RenderSuccess success,
                                                        RenderFailure failure,
                                                        const SpeedRenderOptions& options = {});

}  // namespace velora
