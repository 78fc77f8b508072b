#pragma once
// The speed-curve render: the clip's picture and sound played along a speed curve (every source
// picture at its mapped time, the sound stretched continuously with its pitch kept), exported like
// the plain speed render, into the same working file. Call from any thread; the callbacks run
// once, on an export thread or before this returns.
#include <memory>
#include <string>
#include <vector>

#include "media/ExportSession.h"
#include "operations/RenderCallbacks.h"
#include "operations/curves/SpeedCurve.h"

namespace velora::curves {

enum class CurveUnits { seconds, fractionsOfClip };

// The curve a render follows, before the clip's duration is known.
struct CurveRequest {
    std::vector<CurvePoint> points;
    CurveUnits units = CurveUnits::seconds;
};

struct CurveRenderOptions {
    std::string outputPath;  // the speed working file when empty
};

// Starts the render; gives the running export (for progress and cancel), or nothing when the
// render ended before exporting (failure has then been called, e.g. with the curve's fault).
std::shared_ptr<media::ExportSession> renderSpeedCurve(const std::string& sourceURL,
                                                       const CurveRequest& request,
                                                       RenderSuccess success, RenderFailure failure,
                                                       const CurveRenderOptions& options = {});

}  // namespace velora::curves
