#include "cli/Report.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/Interruption.h"
#include "cli/ProbeCommand.h"
#include "media/Asset.h"

namespace velora::cli {

int reportFailure(const std::string& message) {
    // A run stopped by Ctrl+C or SIGTERM fails because it was asked to.
    if (interruptionSignal() != 0) {
        return reportInterrupted();
    }
    std::fprintf(stderr, "velora-cli: %s\n", message.c_str());
    return 1;
}

int reportResult(const std::string& output, nlohmann::json details, bool json) {
    // Ctrl+C or SIGTERM that came as the run was finishing still cancels it: the user asked for
    // nothing, and is told nothing was written.
    if (interruptionSignal() != 0) {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
        return reportInterrupted();
    }
    if (!json) {
        std::cout << output << "\n";
        return 0;
    }
    details["output"] = output;
    if (auto asset = media::Asset::open(output)) {
        details["result"] = describeAsset(*asset);
    }
    std::cout << details.dump(2) << "\n";
    return 0;
}

}  // namespace velora::cli
