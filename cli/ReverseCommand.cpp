/*
 * Renders the clip through the shared list renderer as a list holding one reversing edit, then
 * prints the result's path or reports why there is none.
 */
#include "cli/ReverseCommand.h"

#include "cli/ListRun.h"
#include "cli/Report.h"

namespace velora::cli {

int runReverse(const std::string& input, const std::string& output) {
    editing::ListRenderOptions options;
    options.outputPath = output;
    const ListRunOutcome outcome =
        renderListWithProgress("reverse", {input, {editing::ReverseEdit{}}}, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The clip could not be reversed.");
    }
    return reportResult(*outcome.url, {}, false);
}

}  // namespace velora::cli
