/*
 * Starts a reversal task, shows its progress and prints the path of the reversed clip, or reports
 * why there is none.
 */
#include "cli/ReverseCommand.h"

#include <iostream>

#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "operations/ReverseClip.h"

namespace velora::cli {

int runReverse(const std::string& input, const std::string& output) {
    std::optional<std::string> result;
    std::optional<media::MediaError> failure;
    ReverseClipOptions options;
    options.outputPath = output;
    options.settings.log = [](const std::string&) {};  // the one-line report below says it all
    auto task = ReverseClipTask::start(
        input,
        [&](const std::optional<media::MediaError>& error, const std::optional<std::string>& url) {
            failure = error;
            result = url;
        },
        options);
    showProgressUntil(
        "reverse", [&] { return task->progress(); }, [&] { return task->isFinished(); },
        [&] { task->cancel(); });
    // The completion writes failure and result through references to these locals, so the task is
    // waited out before either is read; an interruption only asks it to cancel and also ends up
    // here.
    task->waitUntilFinished();
    if (failure || !result) {
        return reportFailure(failure ? failure->localizedDescription
                                     : "The clip could not be reversed.");
    }
    std::cout << *result << "\n";
    return 0;
}

}  // namespace velora::cli
