/*
 * Reads a project file into an edit list and renders it in one run, with the same wait and reports
 * as the single-tool commands.
 */
#include "cli/RenderCommand.h"

#include <filesystem>

#include "cli/ListRun.h"
#include "cli/Report.h"
#include "editing/ProjectFile.h"

namespace velora::cli {

int runRender(const RenderArguments& arguments) {
    std::string error;
    std::optional<editing::EditList> list = editing::readProject(arguments.project, &error);
    if (!list) {
        return reportFailure(error);
    }
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    options.reencode = arguments.reencode;
    // The label uses the file name alone, so "/clips/trip.velora" shows as "render trip.velora".
    // The list is only read by the render, so the report can still use it.
    const ListRunOutcome outcome = renderListWithProgress(
        "render " + std::filesystem::path(arguments.project).filename().string(), *list, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The project could not be rendered.");
    }
    return reportResult(
        *outcome.url,
        {{"project", arguments.project}, {"source", list->source}, {"edits", list->edits.size()}},
        arguments.json);
}

}  // namespace velora::cli
