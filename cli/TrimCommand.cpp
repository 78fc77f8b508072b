/*
 * Cuts the input to the asked range by rendering a list with a single trim edit, then prints the
 * path alone or reports the failure.
 */
#include "cli/TrimCommand.h"

#include "cli/ListRun.h"
#include "cli/Report.h"

namespace velora::cli {

int runTrim(const TrimArguments& arguments) {
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    options.reencode = arguments.reencode;
    // Widening the float seconds to double keeps their rounding: 0.1f arrives as about
    // 0.1000000015, not 0.1.
    const ListRunOutcome outcome =
        renderListWithProgress("trim",
                               {arguments.input,
                                {editing::TrimEdit{static_cast<double>(arguments.startSeconds),
                                                   static_cast<double>(arguments.endSeconds)}}},
                               options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The clip could not be trimmed.");
    }
    return reportResult(*outcome.url, {}, false);
}

}  // namespace velora::cli
