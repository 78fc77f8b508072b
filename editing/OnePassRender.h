#pragma once
// An edit list rendered in one export from its source: the list folded into one composition
// (editing/ListComposition.h), each source picture it needs decoded once and each output picture
// encoded once, whatever the list's length. Call from any thread but a screen's: it blocks until
// the movie is written.
#include "editing/EditStep.h"
#include "editing/ListRender.h"

namespace velora::editing {

// Writes `list` to `output` as `options` say (its progress and cancel; the file type); the file
// written, or the reason it was not (a `cancelled` error after a cancel), nothing left behind.
EditStepResult renderInOnePass(const EditList& list, const std::string& output,
                               const ListRenderOptions& options);

}  // namespace velora::editing
