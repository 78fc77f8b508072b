#pragma once
// `velora-cli render PROJECT.velora [-o OUTPUT] [--reencode] [--json]`: a project's edit list
// rendered once from its clip; and the run of an edit list on the terminal that every command
// which renders goes through (the single-tool commands are one-edit lists). One thread.
#include <optional>
#include <string>

#include "editing/ListRender.h"

namespace velora::cli {

struct RenderArguments {
    std::string project;
    std::string output;  // empty: the working file of the list's last tool
    bool reencode = false;
    bool json = false;
};

struct ListRunOutcome {
    std::optional<media::MediaError> error;
    std::optional<std::string> url;
};

// Renders `list` with a progress bar labelled `label`; Ctrl+C or SIGTERM cancels it. Returns
// once the render has ended.
ListRunOutcome renderListWithProgress(const std::string& label, const editing::EditList& list,
                                      editing::ListRenderOptions options);

// The outcome's failure line and status, with `fallback` when the render gave no reason.
int reportListFailure(const ListRunOutcome& outcome, const std::string& fallback);

int runRender(const RenderArguments& arguments);

}  // namespace velora::cli
