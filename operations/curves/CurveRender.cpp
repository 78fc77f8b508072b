/*
 * Opens the clip, fits the requested points to its duration as a speed curve, and hands the speed
 * export a function that warps a track's time range along that curve. If the clip does not open or
 * the curve is refused, `failure` gets the reason and the caller gets no session. The callbacks
 * move on to the export only once both steps have succeeded.
 */
#include "operations/curves/CurveRender.h"

#include "operations/SpeedExport.h"

namespace velora::curves {

std::shared_ptr<media::ExportSession> renderSpeedCurve(const std::string& sourceURL,
                                                       const CurveRequest& request,
                                                       RenderSuccess success, RenderFailure failure,
                                                       const CurveRenderOptions& options) {
    using namespace media;
    MediaError openError;
    std::shared_ptr<const Asset> asset = Asset::open(sourceURL, &openError);
    if (!asset) {
        failure(openError.localizedDescription);
        return nullptr;
    }
    const double clipSeconds = asset->duration().seconds();
    std::string curveError;
    std::shared_ptr<const SpeedCurve> curve =
        request.units == CurveUnits::fractionsOfClip
            ? SpeedCurve::fromFractions(request.points, clipSeconds, &curveError)
            : SpeedCurve::make(request.points, clipSeconds, &curveError);
    if (!curve) {
        failure(curveError);
        return nullptr;
    }
    // The lambda holds its own reference to the curve, so the curve stays alive for as long as a
    // copy of the lambda does.
    auto warp = [curve](CompositionTrack& track, TimeRange range) {
        return track.warpTimeRange(range, curve);
    };
    return startSpeedExport(asset, warp, {options.outputPath, SpeedPictures::sourceOnly, nullptr},
                            std::move(success), std::move(failure));
}

}  // namespace velora::curves
