#pragma once
// The edit-by-edit route: each edit of a list rendered by its own tool into a private temporary
// movie that the next edit reads, the last into the output, one encoding generation per edit.
// Kept beside the one-pass render as the reference that tests and benchmarks compare it with.
// Call from any thread but a screen's: it blocks until the last edit is written.
#include <optional>

#include "editing/Edit.h"
#include "editing/EditStep.h"
#include "editing/ListRender.h"
#include "media/MediaError.h"

namespace velora::editing {

// The file written (options.outputPath, or when that is empty the last edit's tool's working
// file), or the reason the render failed (`cancelled` after a cancel). An empty list is one plain
// re-encoding of the source. Intermediates are removed as soon as the next edit has read them,
// and all of them on failure.
EditStepResult renderEditsOneByOne(const EditList& list, const ListRenderOptions& options);

}  // namespace velora::editing
