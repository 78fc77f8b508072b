/*
 * Chooses how to render an edit list, then carries that choice out. planRender tests the cheaper
 * routes first and folds the list with composeList when it needs to know which range of the source
 * is left. renderPlanned switches on the route and passes the work to a helper here, to the
 * edit-by-edit render or to the one-pass render. A plan holds a route, a range and a factor but
 * not the edits, so renderPlanned needs the same list and options that the plan was made from.
 */
#include "editing/RenderPlan.h"

#include <algorithm>
#include <cmath>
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
        // The smooth flag matters only when slowing down: a smooth 2.0 still counts as a plain
        // speed, while a smooth 0.5 rules the list out.
        if (!speed || (speed->smooth && speed->factor < 1.0)) {
            return std::nullopt;
        }
        factor *= speed->factor;
    }
    return factor;
}

// The one piece of the original a folded list plays, or nothing when it plays several or none.
const media::CompositionSegment* onlyPiece(const ListComposition& folded) {
    const auto pictures = folded.composition->tracksWithMediaType(media::MediaType::video);
    if (pictures.empty() || pictures.front()->segments().size() != 1 ||
        pictures.front()->segments().front().isEmptyEdit()) {
        return nullptr;
    }
    // This points into the fold's own track, so callers keep the fold alive while they read the
    // piece.
    return &pictures.front()->segments().front();
}

// A list of trims and plain speeds (at least one of each), folded: the one range of the
// original it keeps and the speed it plays at; nothing when it is not such a list, or its pieces
// do not come down to one range at one speed.
std::optional<RenderPlan> trimmedSpeed(const EditList& list, MediaError* error) {
    double factor = 1.0;
    bool trimmed = false;
    for (const Edit& edit : list.edits) {
        if (std::holds_alternative<TrimEdit>(edit)) {
            trimmed = true;
            continue;
        }
        const SpeedEdit* speed = std::get_if<SpeedEdit>(&edit);
        if (!speed || (speed->smooth && speed->factor < 1.0)) {
            return std::nullopt;
        }
        factor *= speed->factor;
    }
    // The product has to be in range, not each speed. A list without a trim is left to
    // constantSpeed.
    if (!trimmed || factor < kMinimumSpeedFactor || factor > kMaximumSpeedFactor) {
        return std::nullopt;
    }
    std::optional<ListComposition> folded = composeList(list, error);
    if (!folded) {
        return std::nullopt;
    }
    const media::CompositionSegment* piece = onlyPiece(*folded);
    if (!piece) {
        return std::nullopt;
    }
    // Source length over played length is the speed the fold really gives: speed 2.0 then a trim
    // to 1-3 s plays source 2-6 s, and 4 s in 2 s is 2.0. The tolerance is relative, to allow for
    // rounding in the times.
    const double foldedFactor = piece->source.duration.seconds() / piece->target.duration.seconds();
    if (std::abs(foldedFactor - factor) > 1e-6 * factor) {
        return std::nullopt;
    }
    // Speeds that cancel out leave a cut.
    return RenderPlan{factor == 1.0 ? RenderRoute::smartCut : RenderRoute::losslessSpeed,
                      piece->source, factor};
}

EditStepResult speedUpLosslessly(const EditList& list, const RenderPlan& plan,
                                 const std::string& output, const ListRenderOptions& options) {
    // An empty range means the plan came from speeds alone, so the whole clip goes through the
    // speed tool in one step, with no intermediate movie.
    if (plan.cut.isEmpty()) {
        return applyEditToFile(SpeedEdit{plan.factor, false},
                               {list.source, output, outputFileType(options),
                                media::CutMethod::smartCut, options.running});
    }
    // The smart cut of the range (whole groups of pictures copied, the ends re-encoded), then its
    // pictures copied at the speed: the ends are encoded once, the rest never.
    ListRenderOptions steps = options;
    steps.outputPath = output;
    // Replaces the caller's cut method. The reencode option would win over it, but planRender
    // gives this route only when that option is off.
    steps.cutMethod = media::CutMethod::smartCut;
    // The folded range and speed stand in for the list's own edits. The trim comes first because
    // its times are seconds of the source: 2-6 s at 2.0 gives a 2 s movie.
    const EditList cutThenSpeed{list.source,
                                {TrimEdit{plan.cut.start.seconds(), plan.cut.end().seconds()},
                                 SpeedEdit{plan.factor, false}}};
    return renderEditsOneByOne(cutThenSpeed, steps);
}

// Speed 1.0 counts whether or not it is smooth. A trim is not looked into, even one that keeps the
// whole clip.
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
    // The copy goes to the temporary path and reaches the output's name only at commit, so a copy
    // that fails halfway returns before anything is put in place.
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
    // Two failures meet here: a source that did not open keeps the reason from open, while an
    // opened one without a session gets its own message.
    if (!session) {
        return {asset ? MediaError{MediaErrorCode::noSuchTrack, "The clip has nothing to keep."}
                      : error,
                {}};
    }
    session->outputURL = output;
    session->outputFileType = outputFileType(options);
    session->timeRange = range;
    session->cutMethod = options.reencode ? media::CutMethod::reencode : options.cutMethod;
    // Linked before the export starts, so that a cancel can reach it from its first moment.
    if (options.running) {
        options.running->follow(session);
    }
    // The completion handler is empty because the next line blocks until the export ends; the
    // outcome is then read from the status.
    session->exportAsynchronously([] {});
    session->waitUntilFinished();
    if (session->status() == media::ExportStatus::completed) {
        return {std::nullopt, output};
    }
    // Reported apart from other failures, so that a caller can tell a cancel from a cut that went
    // wrong.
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
    // Also true for an empty list. With reencode on, an empty list goes on to the fold below and a
    // lone speed of 1.0 to its own tool.
    if (std::all_of(list.edits.begin(), list.edits.end(), changesNothing) && !options.reencode) {
        return RenderPlan{RenderRoute::copy, {}, 1.0};
    }
    // Taken before any fold, so an edit that cannot apply shows up when its tool runs, not here.
    if (list.edits.size() == 1) {
        return RenderPlan{RenderRoute::ownTool, {}, 1.0};
    }
    const bool onlyTrims = std::all_of(list.edits.begin(), list.edits.end(), [](const Edit& e) {
        return std::holds_alternative<TrimEdit>(e);
    });
    if (!onlyTrims) {
        std::optional<RenderPlan> trimmed = trimmedSpeed(list, error);
        // Returned even with reencode on, since cutSource applies that option itself.
        if (trimmed && trimmed->route == RenderRoute::smartCut) {
            return trimmed;
        }
        std::optional<double> factor = constantSpeed(list);
        // constantSpeed gives nothing for a list that holds a trim, so the factor then comes from
        // the fold.
        if (trimmed) {
            factor = trimmed->factor;
        }
        if (factor && !options.reencode && *factor >= kMinimumSpeedFactor &&
            *factor <= kMaximumSpeedFactor) {
            std::shared_ptr<const media::Asset> asset = media::Asset::open(list.source, error);
            if (!asset) {
                return std::nullopt;
            }
            // When the pictures cannot be copied at this speed, the plan falls through to the
            // one-pass render.
            if (losslessSpeedChange(*asset, *factor).applies) {
                return trimmed ? *trimmed : RenderPlan{RenderRoute::losslessSpeed, {}, *factor};
            }
        }
        // The range and factor found above are dropped here: the one-pass render is given the list
        // itself.
        return RenderPlan{RenderRoute::onePass, {}, 1.0};
    }
    // Trims of trims: one range of the original, which the fold finds exactly.
    std::optional<ListComposition> folded = composeList(list, error);
    if (!folded) {
        return std::nullopt;
    }
    const media::CompositionSegment* piece = onlyPiece(*folded);
    if (!piece) {
        return RenderPlan{RenderRoute::onePass, {}, 1.0};
    }
    // Trimming to 2-10 s and then to 1-4 s of what is left keeps 3-6 s of the source, cut once.
    return RenderPlan{RenderRoute::smartCut, piece->source, 1.0};
}

EditStepResult renderPlanned(const EditList& list, const RenderPlan& plan,
                             const std::string& output, const ListRenderOptions& options) {
    switch (plan.route) {
        case RenderRoute::copy:
            return copySource(list.source, output);
        case RenderRoute::smartCut:
            return cutSource(list.source, plan.cut, output, options);
        case RenderRoute::losslessSpeed:
            return speedUpLosslessly(list, plan, output, options);
        case RenderRoute::ownTool: {
            // A copy, because the edit-by-edit render takes its destination from the options and
            // `output` must win over the path already there.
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
