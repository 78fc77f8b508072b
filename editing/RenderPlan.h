#pragma once
// The cheapest exact way to render an edit list from its source: a copy when it changes
// nothing, the smart cut when it comes down to trims of the original, the lossless speed change
// when it comes down to one constant speed of a clip whose pictures can be copied (after a smart
// cut of the range kept when trims come with it), the edit's own
// tool for a single edit (already one generation from the original), and otherwise the one-pass
// render of the whole list. Plans are values; any thread (planning opens the source).
#include <optional>

#include "editing/Edit.h"
#include "editing/EditStep.h"
#include "editing/ListRender.h"
#include "media/Time.h"

namespace velora::editing {

enum class RenderRoute {
    copy,           // the source file as it is
    smartCut,       // one cut of the original (whole groups of pictures copied where it can)
    losslessSpeed,  // one constant speed, the compressed pictures copied with their times scaled
    ownTool,        // the single edit through its own tool
    onePass,        // the whole list folded into one export
};

struct RenderPlan {
    RenderRoute route = RenderRoute::onePass;
    // With smartCut: the range of the source kept; with losslessSpeed, the range smart-cut before
    // the speed change (empty: the whole clip).
    media::TimeRange cut;
    double factor = 1.0;  // with losslessSpeed: the speeds' product
};

// The plan for `list` under `options` (reencode rules out copying compressed pictures). Nothing,
// with the reason in `error`, when an edit of the list cannot apply.
std::optional<RenderPlan> planRender(const EditList& list, const ListRenderOptions& options,
                                     media::MediaError* error);

// Carries out `plan` into `output`, blocking; the file written or the reason (see EditStep.h).
EditStepResult renderPlanned(const EditList& list, const RenderPlan& plan,
                             const std::string& output, const ListRenderOptions& options);

}  // namespace velora::editing
