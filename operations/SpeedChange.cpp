/*
 * Works out how a clip's new speed is rendered, then leaves the retiming and writing to
 * startSpeedExport. A bad factor or a clip that does not open ends the call through the failure
 * callback with no session. Otherwise one scaled duration serves every track, and the pictures are
 * interpolated, copied or encoded again, in that order of preference.
 */
#include "operations/SpeedChange.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "media/export/RetimedCopy.h"
#include "operations/SpeedExport.h"

namespace velora {

double speedFactorFromString(const std::string& entry) {
    double factor = 0;
    const char* end = entry.data() + entry.size();
    auto [parsed, code] = std::from_chars(entry.data(), end, factor);
    // The whole entry must be a number: "2.0x", an empty text and "inf" all give 1.0. The range is
    // not checked here, so "5" gives 5 and renderSpeedChange refuses it.
    if (code != std::errc() || parsed != end || !std::isfinite(factor)) {
        return 1.0;
    }
    return factor;
}

double smoothFrameRate(const media::AssetTrack& picture) {
    // A track that gives no rate counts as 30; 24 stays 24 and 120 becomes 60.
    const double rate = picture.nominalFrameRate > 0 ? picture.nominalFrameRate : 30.0;
    return std::min(rate, kMaximumSmoothFrameRate);
}

LosslessSpeed losslessSpeedChange(const media::Asset& asset, double factor) {
    std::vector<media::AssetTrack> pictures = asset.tracksWithMediaType(media::MediaType::video);
    if (pictures.empty()) {
        return {false, "it has no picture"};
    }
    if (std::optional<std::string> refusal =
            media::retimedCopyRefusal(asset.path(), pictures.front(), factor)) {
        return {false, *refusal};
    }
    return {true, {}};
}

std::shared_ptr<media::ExportSession> renderSpeedChange(const std::string& sourceURL, double factor,
                                                        RenderSuccess success,
                                                        RenderFailure failure,
                                                        const SpeedRenderOptions& options) {
    using namespace media;
    // NaN compares false with both bounds, so it needs the finite test to be refused.
    if (!std::isfinite(factor) || factor < kMinimumSpeedFactor || factor > kMaximumSpeedFactor) {
        failure("The speed must be between 0.25 and 2.0.");
        return nullptr;
    }
    MediaError openError;
    std::shared_ptr<const Asset> asset = Asset::open(sourceURL, &openError);
    if (!asset) {
        failure(openError.localizedDescription);
        return nullptr;
    }
    // In a fine scale: an AVI counts in its pictures (1/25 s), where 2.04 s at 2x would round
    // to 1.04 s and stretch every picture time by 51/50.
    Time scaledDuration =
        multiplyByFloat64(asset->duration().convertScale(kWarpTimeScale), 1.0 / factor);
    // Each track is stretched to the same length, whatever its own range, so sound and picture end
    // together: 10 s at 0.5 become 20 s.
    auto scale = [scaledDuration](CompositionTrack& track, TimeRange range) {
        track.scaleTimeRange(range, scaledDuration);
        return true;
    };
    // Asking for smooth at 1x or above has no effect, so such a render may still copy its
    // pictures.
    const bool smooth = options.smooth && factor < 1.0;
    const bool copy = !smooth && !options.reencode && losslessSpeedChange(*asset, factor).applies;
    auto configure = [smooth, copy](ExportSession& session, const AssetTrack& picture) {
        if (smooth) {
            session.interpolatedFrameRate = smoothFrameRate(picture);
        }
        session.copyScaledPictures = copy;
    };
    return startSpeedExport(asset, scale, {options.outputPath, configure, options.running},
                            std::move(success), std::move(failure));
}

}  // namespace velora
