#include "cli/SpeedCommand.h"

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/ProbeCommand.h"
#include "cli/ProgressBar.h"
#include "cli/Report.h"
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
        ProgressBar bar("speed " + std::to_string(arguments.factor).substr(0, 4) + "x");
        while (session->status() == media::ExportStatus::waiting ||
               session->status() == media::ExportStatus::exporting) {
            bar.update(session->progress());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        session->waitUntilFinished();
        bar.update(session->progress());
        bar.finish();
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
