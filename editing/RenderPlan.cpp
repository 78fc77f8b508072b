#include "editing/RenderPlan.h"

#include <algorithm>
#include <filesystem>

#include "editing/ListComposition.h"
#include "editing/OnePassRender.h"
#include "editing/SequentialRender.h"
#include "media/ExportSession.h"
#include "media/export/OutputFile.h"
#include "operations/SpeedChange.h"

namespace velora::editing {
namespace {
using media::MediaError;
using media::MediaErrorCode;

// The list's speeds multiplied, when it is nothing but plain speed changes.
std::optional<double> constantSpeed(const EditList& list) {
    double factor = 1.0;
    for (const Edit& edit : list.edits) {
        const SpeedEdit* speed = std::get_if<SpeedEdit>(&edit);
        if (!speed || (speed->smooth && speed->factor < 1.0)) {
            return std::nullopt;
        }
        factor *= speed->factor;
    }
    return factor;
}

EditStepResult speedUpLosslessly(const std::string& source, double factor,
                                 const std::string& output, const ListRenderOptions& options) {
    return applyEditToFile(SpeedEdit{factor, false}, {source, output, outputFileType(options),
                                                      media::CutMethod::smartCut, options.running});
}

bool changesNothing(const Edit& edit) {
    const SpeedEdit* speed = std::get_if<SpeedEdit>(&edit);
    return speed && speed->factor == 1.0;
}

EditStepResult copySource(const std::string& source, const std::string& output) {
    media::OutputFile file(output);
    if (file.error()) {
        return {file.error(), {}};
    }
    std::error_code code;
    std::filesystem::copy_file(source, file.temporaryPath(),
                               std::filesystem::copy_options::overwrite_existing, code);
    MediaError error;
    if (code) {
        return {media::writeError(code.value(), file.temporaryPath()), {}};
    }
    if (!file.commit(&error)) {
        return {error, {}};
    }
    return {std::nullopt, output};
}

EditStepResult cutSource(const std::string& source, media::TimeRange range,
                         const std::string& output, const ListRenderOptions& options) {
    MediaError error;
    std::shared_ptr<const media::Asset> asset = media::Asset::open(source, &error);
    std::shared_ptr<media::ExportSession> session =
        asset ? media::ExportSession::create(asset, media::ExportPreset::highestQuality) : nullptr;
    if (!session) {
        return {asset ? MediaError{MediaErrorCode::noSuchTrack, "The clip has nothing to keep."}
                      : error,
                {}};
    }
    session->outputURL = output;
    session->outputFileType = outputFileType(options);
    session->timeRange = range;
    session->cutMethod = options.reencode ? media::CutMethod::reencode : options.cutMethod;
    if (options.running) {
        options.running->follow(session);
    }
    session->exportAsynchronously([] {});
    session->waitUntilFinished();
    if (session->status() == media::ExportStatus::completed) {
        return {std::nullopt, output};
    }
    if (session->status() == media::ExportStatus::cancelled) {
        return {operationCancelledError(), {}};
    }
    return {session->error().value_or(
                MediaError{MediaErrorCode::writeFailed, "The cut could not be written."}),
            {}};
}

}  // namespace

std::optional<RenderPlan> planRender(const EditList& list, const ListRenderOptions& options,
                                     MediaError* error) {
    if (std::all_of(list.edits.begin(), list.edits.end(), changesNothing) && !options.reencode) {
        return RenderPlan{RenderRoute::copy, {}, 1.0};
    }
    if (list.edits.size() == 1) {
        return RenderPlan{RenderRoute::ownTool, {}, 1.0};
    }
    const bool onlyTrims = std::all_of(list.edits.begin(), list.edits.end(), [](const Edit& e) {
        return std::holds_alternative<TrimEdit>(e);
    });
    if (!onlyTrims) {
        const std::optional<double> factor = constantSpeed(list);
        if (factor && !options.reencode && *factor >= kMinimumSpeedFactor &&
            *factor <= kMaximumSpeedFactor) {
            std::shared_ptr<const media::Asset> asset = media::Asset::open(list.source, error);
            if (!asset) {
                return std::nullopt;
            }
            if (losslessSpeedChange(*asset, *factor).applies) {
                return RenderPlan{RenderRoute::losslessSpeed, {}, *factor};
            }
        }
        return RenderPlan{RenderRoute::onePass, {}, 1.0};
    }
    // Trims of trims: one range of the original, which the fold finds exactly.
    std::optional<ListComposition> folded = composeList(list, error);
    if (!folded) {
        return std::nullopt;
    }
    const auto pictures = folded->composition->tracksWithMediaType(media::MediaType::video);
    const auto& pieces = pictures.front()->segments();
    if (pieces.size() != 1 || pieces.front().isEmptyEdit()) {
        return RenderPlan{RenderRoute::onePass, {}, 1.0};
    }
    return RenderPlan{RenderRoute::smartCut, pieces.front().source, 1.0};
}

EditStepResult renderPlanned(const EditList& list, const RenderPlan& plan,
                             const std::string& output, const ListRenderOptions& options) {
    switch (plan.route) {
        case RenderRoute::copy:
            return copySource(list.source, output);
        case RenderRoute::smartCut:
            return cutSource(list.source, plan.cut, output, options);
        case RenderRoute::losslessSpeed:
            return speedUpLosslessly(list.source, plan.factor, output, options);
        case RenderRoute::ownTool: {
            ListRenderOptions single = options;
            single.outputPath = output;
            return renderEditsOneByOne(list, single);
        }
        case RenderRoute::onePass:
            break;
    }
    return renderInOnePass(list, output, options);
}

}  // namespace velora::editing
