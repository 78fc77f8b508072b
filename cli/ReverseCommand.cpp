#include "cli/ReverseCommand.h"

#include <iostream>

#include "cli/ListRun.h"

namespace velora::cli {

int runReverse(const std::string& input, const std::string& output) {
    editing::ListRenderOptions options;
    options.outputPath = output;
    const ListRunOutcome outcome =
        renderListWithProgress("reverse", {input, {editing::ReverseEdit{}}}, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The clip could not be reversed.");
    }
    std::cout << *outcome.url << "\n";
    return 0;
}

}  // namespace velora::cli
