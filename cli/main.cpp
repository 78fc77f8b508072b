// velora-cli: Velora's edit operations from the command line, on the same code as the app.
#include "cli/CommandLine.h"
#include "cli/CurveCommand.h"
#include "cli/FilterCommand.h"
#include "cli/Interruption.h"
#include "cli/MergeCommand.h"
#include "cli/MusicCommand.h"
#include "cli/ProbeCommand.h"
#include "cli/Report.h"
#include "cli/ReverseCommand.h"
#include "cli/SpeedCommand.h"
#include "cli/TrimCommand.h"
#include "media/LibraryLog.h"

// The exit status is that of the chosen command's function, or comes from the parsing step when
// that ends the run early.
int main(int argc, char** argv) {
    using namespace velora::cli;
    media::quietLibraryLogUnlessDebugging();
    // Comes before parsing, because reportFailure already asks whether an interruption arrived.
    catchInterruptions();
    CommandLine commandLine;
    CommandLineArguments arguments;
    try {
        arguments = commandLine.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CLI11 derives CallForHelp from ParseError, so this handler must stay first; otherwise a
        // request for help would be reported as a failure with status 1.
        return commandLine.exit(e);
    } catch (const CLI::ParseError& e) {
        // One clear line rather than the whole usage text.
        return reportFailure(e.what());
    }
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a command added without a branch here.
    switch (arguments.command) {
        case Command::filters:
            return listFilters(arguments.filtersJson);
        case Command::filter:
            return renderFilter(arguments.filter);
        case Command::probe:
            return runProbe(arguments.probeInput);
        case Command::reverse:
            return runReverse(arguments.reverseInput, arguments.reverseOutput);
        case Command::trim:
            return runTrim(arguments.trim);
        case Command::merge:
            return runMerge(arguments.mergeMovie, arguments.mergeSounds, arguments.mergeOutput);
        case Command::music:
            return runMusic(arguments.music);
        case Command::curve:
            return runCurve(arguments.curve);
        case Command::curves:
            return listCurves(arguments.curvesJson);
        case Command::render:
            return runRender(arguments.render);
        case Command::speed:
            // Speed leaves the switch for the return below, which gives main a result on every
            // path.
            break;
    }
    return runSpeed(arguments.speed);
}
