/*
 * Opens the clip, cuts out the requested range and prints the path of the result. An input that
 * does not open ends the command before any export starts. Otherwise the trim's completion records
 * an error or a path, and with a session these are read only after followExport has returned.
 */
#include "cli/TrimCommand.h"

#include <iostream>

#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "operations/TrimClip.h"

namespace velora::cli {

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
    options.cutMethod =
        arguments.reencode ? media::CutMethod::reencode : media::CutMethod::smartCut;
    options.log = [](const std::string&) {};  // the one-line report below says it all
    auto session = trimClip(
        asset, arguments.startSeconds, arguments.endSeconds,
        [&](const std::optional<media::MediaError>& error, const std::optional<std::string>& url) {
            failure = error;
            result = url;
        },
        options);
    if (session) {
        followExport("trim", *session);
    }
    // A missing result counts as a failure even without an error, which also covers a trim that
    // gave no session and no message.
    if (failure || !result) {
        return reportFailure(failure ? failure->localizedDescription
                                     : "The clip could not be trimmed.");
    }
    std::cout << *result << "\n";
    return 0;
}

}  // namespace velora::cli
