#include "cli/SpeedCommand.h"

#include <iostream>

#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "operations/SpeedChange.h"

namespace velora::cli {

int runSpeed(const SpeedArguments& arguments) {
    std::optional<std::string> result;
    std::optional<std::string> failure;
    bool failed = false;
    SpeedRenderOptions options;
    options.outputPath = arguments.output;
    options.smooth = arguments.smooth;
    options.reencode = arguments.reencode;
    auto session = renderSpeedChange(
        arguments.input, arguments.factor, [&](const std::string& output) { result = output; },
        [&](const std::optional<std::string>& message) {
            failed = true;
            failure = message;
        },
        options);
    if (session) {
        followExport("speed " + std::to_string(arguments.factor).substr(0, 4) + "x" +
                         (arguments.smooth ? " smooth" : ""),
                     *session);
    }
    if (failed || !result) {
        return reportFailure(failure.value_or("The speed change failed."));
    }
    return reportResult(*result, {{"factor", arguments.factor}, {"smooth", arguments.smooth}},
                        arguments.json);
}

}  // namespace velora::cli
