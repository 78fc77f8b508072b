#include "operations/SpeedChange.h"

#include <charconv>
#include <cmath>

#include "operations/SpeedExport.h"

namespace velora {

double speedFactorFromString(const std::string& entry) {
    double factor = 0;
    const char* end = entry.data() + entry.size();
    auto [parsed, code] = std::from_chars(entry.data(), end, factor);
    if (code != std::errc() || parsed != end || !std::isfinite(factor)) {
        return 1.0;
    }
    return factor;
}

std::shared_ptr<media::ExportSession> renderSpeedChange(const std::string& sourceURL, double factor,
                                                        RenderSuccess success,
                                                        RenderFailure failure,
                                                        const SpeedRenderOptions& options) {
    using namespace media;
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
    Time scaledDuration = multiplyByFloat64(asset->duration(), 1.0 / factor);
    auto scale = [scaledDuration](CompositionTrack& track, TimeRange range) {
        track.scaleTimeRange(range, scaledDuration);
        return true;
    };
    return startSpeedExport(asset, scale, options.outputPath, std::move(success),
                            std::move(failure));
}

}  // namespace velora
