/*
 * Puts a music track under a clip and waits for the outcome on the calling thread. The track
 * argument is resolved to a path first, and the command stops if neither lookup finds one. The
 * operation's completion hands its error and url over through a promise; the matching future both
 * tells the progress loop when to stop and yields the outcome that is reported.
 */
#include "cli/MusicCommand.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>

#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "music/Catalogue.h"
#include "music/ResourceBundle.h"
#include "operations/MusicOperation.h"

namespace velora::cli {
namespace {

// The file itself when there is one by that name, else the catalogue track with that title.
std::optional<std::string> resolveTrack(const std::string& track) {
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // not existing and falls through to the catalogue.
    if (std::filesystem::exists(track, error)) {
        return track;
    }
    return ResourceBundle::mainBundle().pathForResource(track, kCatalogueTrackType);
}

}  // namespace

int runMusic(const MusicArguments& arguments) {
    const std::optional<std::string> music = resolveTrack(arguments.track);
    if (!music) {
        return reportFailure("There is no file and no catalogue track called \"" + arguments.track +
                             "\".");
    }
    struct Outcome {
        std::optional<media::MediaError> error;
        std::optional<std::string> url;
    };
    std::promise<Outcome> finished;
    std::future<Outcome> ended = finished.get_future();
    auto running = std::make_shared<RunningOperation>();
    MusicOperationOptions options;
    options.resultURL = arguments.output;
    options.log = [](const std::string&) {};  // the outcome is reported below
    options.running = running;
    startMusicOperation(
        arguments.input, *music,
        [&finished](const std::optional<media::MediaError>& error,
                    const std::optional<std::string>& url) {
            finished.set_value({error, url});
        },
        options);
    followOperation("music", *running, [&ended] {
        // A zero wait only asks whether the promise has been kept, so the progress loop can go on
        // drawing and watching for interruptions.
        return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    const Outcome outcome = ended.get();
    if (!outcome.url) {
        return reportFailure(outcome.error ? outcome.error->localizedDescription
                                           : "The music could not be laid under the clip.");
    }
    return reportResult(*outcome.url, {{"track", *music}}, arguments.json);
}

}  // namespace velora::cli
