#include "cli/TrimCommand.h"

#include <iostream>

#include "cli/ListRun.h"

namespace velora::cli {

int runTrim(const TrimArguments& arguments) {
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    options.reencode = arguments.reencode;
    const ListRunOutcome outcome =
        renderListWithProgress("trim",
                               {arguments.input,
                                {editing::TrimEdit{static_cast<double>(arguments.startSeconds),
                                                   static_cast<double>(arguments.endSeconds)}}},
                               options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The clip could not be trimmed.");
    }
    std::cout << *outcome.url << "\n";
    return 0;
}

}  // namespace velora::cli
