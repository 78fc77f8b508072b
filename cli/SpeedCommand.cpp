#include "cli/SpeedCommand.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/ProbeCommand.h"
#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "operations/SpeedChange.h"

namespace velora::cli {

int runSpeed(const SpeedArguments& arguments) {
    std::optional<std::string> result;
    std::optional<std::string> failure;
    bool failed = false;
    auto session = renderSpeedChange(
        arguments.input, arguments.factor, [&](const std::string& output) { result = output; },
        [&](const std::optional<std::string>& message) {
            failed = true;
            failure = message;
        },
        SpeedRenderOptions{arguments.output});
    if (session) {
        showProgressUntil(
            "speed " + std::to_string(arguments.factor).substr(0, 4) + "x",
            [&] { return session->progress(); },
            [&] {
                auto status = session->status();
                return status != media::ExportStatus::waiting &&
                       status != media::ExportStatus::exporting;
            });
        session->waitUntilFinished();
    }
    if (failed || !result) {
        return reportFailure(failure.value_or("The speed change failed."));
    }
    if (arguments.json) {
        nlohmann::json report{{"output", *result}, {"factor", arguments.factor}};
        if (auto asset = media::Asset::open(*result)) {
            report["result"] = describeAsset(*asset);
        }
        std::cout << report.dump(2) << "\n";
    } else {
        std::cout << *result << "\n";
    }
    return 0;
}

}  // namespace velora::cli
