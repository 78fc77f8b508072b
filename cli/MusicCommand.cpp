/*
 * Finds the sound file behind the given track and lays it under the clip as a one-edit list.
 */
#include "cli/MusicCommand.h"

#include "cli/ListRun.h"
#include "cli/Report.h"
#include "editing/MusicTrack.h"

namespace velora::cli {

int runMusic(const MusicArguments& arguments) {
    // Resolved before the render so that a missing track fails early; the path found here, not the
    // text typed, goes into both the edit and the report.
    const std::optional<std::string> music = editing::musicTrackPath(arguments.track);
    if (!music) {
        return reportFailure(editing::missingMusicTrackMessage(arguments.track));
    }
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    const ListRunOutcome outcome =
        renderListWithProgress("music", {arguments.input, {editing::MusicEdit{*music}}}, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The music could not be laid under the clip.");
    }
    return reportResult(*outcome.url, {{"track", *music}}, arguments.json);
}

}  // namespace velora::cli
