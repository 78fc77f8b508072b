#pragma once
// velora-cli's command line: the subcommands, their arguments and their checks, parsed into plain
// values without running anything. One thread; one parse per object.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/CurveCommand.h"
#include "cli/FilterCommand.h"
#include "cli/MusicCommand.h"
#include "cli/RenderCommand.h"
#include "cli/SpeedCommand.h"
#include "cli/TrimCommand.h"

namespace velora::cli {

enum class Command {
    probe,
    speed,
    reverse,
    trim,
    merge,
    music,
    filters,
    filter,
    curve,
    curves,
    render
};

struct CommandLineArguments {
    Command command = Command::speed;
    std::string probeInput;
    SpeedArguments speed;
    std::string reverseInput;
    std::string reverseOutput;
    TrimArguments trim;
    std::string mergeMovie;
    std::vector<std::string> mergeSounds;
    std::string mergeOutput;
    MusicArguments music;
    bool filtersJson = false;
    FilterArguments filter;
    CurveArguments curve;
    bool curvesJson = false;
    RenderArguments render;
};

class CommandLine {
  public:
    CommandLine();

    // The chosen command and its arguments. Throws CLI::ParseError when the arguments are wrong
    // (CLI::CallForHelp when help was asked for); hand it to exit().
    const CommandLineArguments& parse(int argc, const char* const* argv);
    // Prints the help or the parser's own message for `error`; gives the exit status.
    int exit(const CLI::Error& error) { return app_.exit(error); }

  private:
    CLI::App app_{"Velora: change a clip's playback speed, and more.", "velora-cli"};
    CommandLineArguments arguments_;
    CLI::App* probe_ = nullptr;
    CLI::App* speed_ = nullptr;
    CLI::App* reverse_ = nullptr;
    CLI::App* trim_ = nullptr;
    CLI::App* merge_ = nullptr;
    CLI::App* music_ = nullptr;
    CLI::App* filters_ = nullptr;
    CLI::App* filter_ = nullptr;
    CLI::App* curve_ = nullptr;
    CLI::App* curves_ = nullptr;
    CLI::App* render_ = nullptr;
};

}  // namespace velora::cli
