// velora-cli: Velora's edit operations from the command line, on the same code as the app.
#include <CLI/CLI.hpp>

#include "cli/FilterCommand.h"
#include "cli/MergeCommand.h"
#include "cli/MusicCommand.h"
#include "cli/ProbeCommand.h"
#include "cli/Report.h"
#include "cli/ReverseCommand.h"
#include "cli/SpeedCommand.h"
#include "cli/TrimCommand.h"
#include "media/LibraryLog.h"
#include "operations/SpeedChange.h"

int main(int argc, char** argv) {
    using namespace velora::cli;
    media::quietLibraryLogUnlessDebugging();
    CLI::App app{"Velora: change a clip's playback speed, and more.", "velora-cli"};
    app.require_subcommand(1);

    std::string probeInput;
    CLI::App* probe = app.add_subcommand("probe", "Describe a movie's duration and tracks as JSON");
    probe->add_option("INPUT", probeInput, "Movie or sound file")->required();

    SpeedArguments speed;
    CLI::App* speedCommand = app.add_subcommand("speed", "Render a clip at another playback speed");
    speedCommand
        ->add_option("FACTOR", speed.factor,
                     "Speed factor from 0.25 (4x slower) to 2.0 (2x faster)")
        ->required()
        ->check(CLI::Range(velora::kMinimumSpeedFactor, velora::kMaximumSpeedFactor));
    speedCommand->add_option("INPUT", speed.input, "The clip")->required();
    speedCommand->add_option("-o,--output", speed.output,
                             "Where to write the result (default: the speed working file)");
    speedCommand->add_flag("--json", speed.json, "Print the result as JSON");

    std::string reverseInput;
    std::string reverseOutput;
    CLI::App* reverse = app.add_subcommand("reverse", "Play a clip backwards, picture and sound");
    reverse->add_option("INPUT", reverseInput, "The clip")->required();
    reverse->add_option("-o,--output", reverseOutput,
                        "Where to write the result (default: the working file)");

    TrimArguments trim;
    CLI::App* trimCommand = addTrimCommand(app, trim);

    std::string mergeMovie;
    std::vector<std::string> mergeSounds;
    std::string mergeOutput;
    CLI::App* merge = app.add_subcommand("merge", "Lay sound files under a movie (Tracksew)");
    merge->add_option("MOVIE", mergeMovie, "The movie: FILE[,start=S][,volume=V][,duration=D]")
        ->required();
    merge->add_option("SOUNDS", mergeSounds, "Sound files: FILE[,start=S][,volume=V][,duration=D]");
    merge->add_option("-o,--output", mergeOutput, "Where to write the result");

    MusicArguments music;
    CLI::App* musicCommand =
        app.add_subcommand("music", "Put music under a clip in place of its own sound");
    musicCommand->add_option("INPUT", music.input, "The clip")->required();
    musicCommand
        ->add_option("--track", music.track, "A sound file, or the title of a catalogue track")
        ->required();
    musicCommand->add_option("-o,--output", music.output,
                             "Where to write the result (default: the music working file)");
    musicCommand->add_flag("--json", music.json, "Print the result as JSON");
    FilterCommands filterCommands(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One clear line rather than the whole usage text.
        return reportFailure(e.what());
    }
    if (std::optional<int> status = filterCommands.runIfChosen()) {
        return *status;
    }
    if (*probe) {
        return runProbe(probeInput);
    }
    if (*reverse) {
        return runReverse(reverseInput, reverseOutput);
    }
    if (*trimCommand) {
        return runTrim(trim);
    }
    if (*merge) {
        return runMerge(mergeMovie, mergeSounds, mergeOutput);
    }
    if (*musicCommand) {
        return runMusic(music);
    }
    return runSpeed(speed);
}
