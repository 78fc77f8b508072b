/*
 * Turns the callback-style render of an edit list into a call that blocks until it ends. The
 * callback puts the outcome in a promise, while followOperation() watches the matching future and
 * the shared RunningOperation.
 */
#include "cli/ListRun.h"

#include <chrono>
#include <future>

#include "cli/Report.h"
#include "cli/TaskProgress.h"

namespace velora::cli {

ListRunOutcome renderListWithProgress(const std::string& label, const editing::EditList& list,
                                      editing::ListRenderOptions options) {
    // Shared because a promise can't be copied and the callback may be. The callback must run
    // exactly once: a second set_value() throws, and without one the future never becomes ready.
    auto finished = std::make_shared<std::promise<ListRunOutcome>>();
    std::future<ListRunOutcome> ended = finished->get_future();
    auto running = std::make_shared<RunningOperation>();
    options.running = running;
    editing::renderEditList(
        list,
        [finished](const std::optional<media::MediaError>& error,
                   const std::optional<std::string>& url) {
            finished->set_value({error, url});
        },
        std::move(options));
    // The wait ends as soon as the render does, not at the next look.
    followOperation(
        label, *running,
        [&ended] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        [&ended](std::chrono::milliseconds most) { ended.wait_for(most); });
    return ended.get();
}

int reportListFailure(const ListRunOutcome& outcome, const std::string& fallback) {
    return reportFailure(outcome.error ? outcome.error->localizedDescription : fallback);
}

}  // namespace velora::cli
