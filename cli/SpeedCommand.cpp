/*
 * Renders the input as a list with a single speed edit, then prints the path or JSON, or reports
 * the failure.
 */
#include "cli/SpeedCommand.h"

#include <iostream>

#include "cli/ListRun.h"
#include "cli/Report.h"

namespace velora::cli {

int runSpeed(const SpeedArguments& arguments) {
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    options.reencode = arguments.reencode;
    // The label keeps four characters of the factor's six-decimal text: 0.5 becomes "0.500000" and
    // shows as "0.50x", 10 shows as "10.0x".
    const ListRunOutcome outcome = renderListWithProgress(
        "speed " + std::to_string(arguments.factor).substr(0, 4) + "x" +
            (arguments.smooth ? " smooth" : ""),
        {arguments.input, {editing::SpeedEdit{arguments.factor, arguments.smooth}}}, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The speed change failed.");
    }
    return reportResult(*outcome.url, {{"factor", arguments.factor}, {"smooth", arguments.smooth}},
                        arguments.json);
}

}  // namespace velora::cli
