#pragma once
// The run of an edit list's render on the terminal, which every command that renders goes
// through (the single-tool commands are one-edit lists): a progress bar, Ctrl+C or SIGTERM
// cancelling it. One thread.
#include <optional>
#include <string>

#include "editing/ListRender.h"

namespace velora::cli {

struct ListRunOutcome {
    std::optional<media::MediaError> error;
    std::optional<std::string> url;
};

// Renders `list` with a progress bar labelled `label`. Returns once the render has ended.
ListRunOutcome renderListWithProgress(const std::string& label, const editing::EditList& list,
                                      editing::ListRenderOptions options);

// The outcome's failure line and status, with `fallback` when the render gave no reason.
int reportListFailure(const ListRunOutcome& outcome, const std::string& fallback);

}  // namespace velora::cli
