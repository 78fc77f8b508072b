#include "cli/TrimCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "operations/TrimClip.h"

namespace velora::cli {

CLI::App* addTrimCommand(CLI::App& app, TrimArguments& arguments) {
    CLI::App* trim = app.add_subcommand("trim", "Keep the part of a clip between two times");
    trim->add_option("INPUT", arguments.input, "The clip")->required();
    trim->add_option("--start", arguments.startSeconds, "Where the part to keep starts, in seconds")
        ->required();
    trim->add_option("--end", arguments.endSeconds, "Where it ends, in seconds")->required();
    trim->add_option("-o,--output", arguments.output,
                     "Where to write the result (default: the trim working file)");
    return trim;
}

int runTrim(const TrimArguments& arguments) {
    media::MediaError openError;
    std::shared_ptr<const media::Asset> asset = media::Asset::open(arguments.input, &openError);
    if (!asset) {
        return reportFailure(openError.localizedDescription);
    }
    std::optional<std::string> result;
    std::optional<media::MediaError> failure;
    TrimOptions options;
    options.outputPath = arguments.output;
    options.log = [](const std::string&) {};  // the one-line report below says it all
    auto session = trimClip(
        asset, arguments.startSeconds, arguments.endSeconds,
        [&](const std::optional<media::MediaError>& error, const std::optional<std::string>& url) {
            failure = error;
            result = url;
        },
        options);
    if (session) {
        showProgressUntil(
            "trim", [&] { return session->progress(); },
            [&] {
                const media::ExportStatus status = session->status();
                return status != media::ExportStatus::waiting &&
                       status != media::ExportStatus::exporting;
            });
        session->waitUntilFinished();
    }
    if (failure || !result) {
        return reportFailure(failure ? failure->localizedDescription
                                     : "The clip could not be trimmed.");
    }
    std::cout << *result << "\n";
    return 0;
}

}  // namespace velora::cli
