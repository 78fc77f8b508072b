#include "operations/curves/CurveRender.h"

#include "operations/SpeedChange.h"
#include "operations/SpeedExport.h"
#include "operations/curves/SmoothPictureTimes.h"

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
    auto warp = [curve](CompositionTrack& track, TimeRange range) {
        return track.warpTimeRange(range, curve);
    };
    auto configure = [curve, smooth = options.smooth && slowsDown(*curve)](
                         ExportSession& session, const AssetTrack& picture) {
        if (!smooth) {
            return;
        }
        const double rate = smoothFrameRate(picture);
        const double firstPicture = picture.timeRange.start.seconds();
        const Time end = curve->outputDuration(kWarpTimeScale);
        session.interpolatedFrameRate = rate;
        session.interpolatedFrameTimes = [curve, rate, firstPicture, end] {
            return smoothPictureTimes(curve, rate, firstPicture, end);
        };
    };
    return startSpeedExport(asset, warp, {options.outputPath, configure, options.running},
                            std::move(success), std::move(failure));
}

}  // namespace velora::curves
