/*
 * Declares velora-cli's grammar once, in the constructor, and then turns one argv into plain
 * values. Every option is bound to a field of arguments_, so the parser fills the fields in itself
 * while app_.parse() runs, and parse() only has to work out which subcommand was given. It does
 * that by asking the stored subcommand pointers, so a new command needs an enum value, a pointer,
 * a declaration in the constructor and a row in parse()'s table. No clip is opened here, though
 * the check on -o does ask the file system whether the name is a folder.
 */
#include "cli/CommandLine.h"

#include "cli/OutputName.h"

#include "operations/SpeedChange.h"

namespace velora::cli {

CommandLine::CommandLine() {
    // Exactly one subcommand per run: none at all is a parse error, which lets parse() take the
    // one that matched as the answer.
    app_.require_subcommand(1);
    // The options keep references to these fields and write through them during parse(), so the
    // fields must stay where they are for as long as app_ is used.
    CommandLineArguments& a = arguments_;

    probe_ = app_.add_subcommand("probe", "Describe a movie's duration and tracks as JSON");
    probe_->add_option("INPUT", a.probeInput, "Movie or sound file")->required();

    speed_ = app_.add_subcommand("speed", "Render a clip at another playback speed");
    // Positionals are filled in the order they are declared, so the factor comes before the clip:
    // "speed 0.5 clip.mov". The range check includes both ends and runs while parsing, so a factor
    // outside it never reaches the command.
    speed_
        ->add_option("FACTOR", a.speed.factor,
                     "Speed factor from 0.25 (4x slower) to 2.0 (2x faster)")
        ->required()
        ->check(CLI::Range(velora::kMinimumSpeedFactor, velora::kMaximumSpeedFactor));
    speed_->add_option("INPUT", a.speed.input, "The clip")->required();
    // The check runs only when -o is given. Without it the string stays empty, which is how the
    // commands know to use their default working file.
    speed_
        ->add_option("-o,--output", a.speed.output,
                     "Where to write the result (default: the speed working file)")
        ->check(outputName());
    speed_->add_flag("--smooth", a.speed.smooth,
                     "Smooth slow motion: below 1x, keep the source's frame rate and build the "
                     "pictures in between from the motion");
    speed_->add_flag("--reencode", a.speed.reencode,
                     "Re-encode every picture instead of copying them with their times scaled");
    speed_->add_flag("--json", a.speed.json, "Print the result as JSON");

    reverse_ = app_.add_subcommand("reverse", "Play a clip backwards, picture and sound");
    reverse_->add_option("INPUT", a.reverseInput, "The clip")->required();
    reverse_
        ->add_option("-o,--output", a.reverseOutput,
                     "Where to write the result (default: the working file)")
        ->check(outputName());

    trim_ = app_.add_subcommand("trim", "Keep the part of a clip between two times");
    trim_->add_option("INPUT", a.trim.input, "The clip")->required();
    // Both times must be given. Nothing here compares them with each other or with the clip's
    // length.
    trim_->add_option("--start", a.trim.startSeconds, "Where the part to keep starts, in seconds")
        ->required();
    trim_->add_option("--end", a.trim.endSeconds, "Where it ends, in seconds")->required();
    trim_
        ->add_option("-o,--output", a.trim.output,
                     "Where to write the result (default: the trim working file)")
        ->check(outputName());
    trim_->add_flag("--reencode", a.trim.reencode,
                    "Re-encode every picture instead of copying the untouched ones");

    merge_ = app_.add_subcommand("merge", "Lay sound files under a movie (Tracksew)");
    merge_->add_option("MOVIE", a.mergeMovie, "The movie: FILE[,start=S][,volume=V][,duration=D]")
        ->required();
    // Takes however many words follow the movie, or none. The ",start=S" parts stay inside each
    // string here; they are split off when the merge runs, so a mistake in them is not a parse
    // error.
    merge_->add_option("SOUNDS", a.mergeSounds,
                       "Sound files: FILE[,start=S][,volume=V][,duration=D]");
    merge_->add_option("-o,--output", a.mergeOutput, "Where to write the result")
        ->check(outputName());

    music_ = app_.add_subcommand("music", "Put music under a clip in place of its own sound");
    music_->add_option("INPUT", a.music.input, "The clip")->required();
    music_->add_option("--track", a.music.track, "A sound file, or the title of a catalogue track")
        ->required();
    music_
        ->add_option("-o,--output", a.music.output,
                     "Where to write the result (default: the music working file)")
        ->check(outputName());
    music_->add_flag("--json", a.music.json, "Print the result as JSON");

    filters_ =
        app_.add_subcommand("filters", "List the colour filters: index, title, platform name");
    filters_->add_flag("--json", a.filtersJson, "Print the list as JSON");

    filter_ = app_.add_subcommand("filter", "Render a clip through a colour filter");
    // Any text is accepted as the name at this point; renderFilter() looks it up and refuses one
    // it can't find.
    filter_
        ->add_option("NAME", a.filter.name,
                     "A title (\"Noir\") or platform name (\"CIPhotoEffectNoir\")")
        ->required();
    filter_->add_option("INPUT", a.filter.input, "The clip")->required();
    filter_
        ->add_option("-o,--output", a.filter.output,
                     "Where to write the result; .mp4 gives MPEG-4, any other name a QuickTime "
                     "movie (default: a new EffectVideo working file)")
        ->check(outputName());
    filter_->add_flag("--json", a.filter.json, "Print the result as JSON");

    curve_ = app_.add_subcommand("curve", "Render a clip along a speed curve");
    curve_->add_option("INPUT", a.curve.input, "The clip")->required();
    // The two option pointers are kept only to tie the options to each other below.
    CLI::Option* preset =
        curve_->add_option("--preset", a.curve.preset, "A named curve (velora-cli curves)");
    CLI::Option* points = curve_->add_option(
        "--points", a.curve.points,
        "The curve's points \"T:S,T:S,...\": T seconds of the source (the first 0, the last at "
        "the clip's end), S the speed from 0.25 to 4");
    // Giving both is a parse error. Giving neither gets through the parser, and runCurve() reports
    // it instead.
    preset->excludes(points);
    curve_->add_flag("--smooth", a.curve.smooth,
                     "Where the curve runs below 1x, keep the source's frame rate and build the "
                     "pictures in between from the motion");
    curve_
        ->add_option("-o,--output", a.curve.output,
                     "Where to write the result (default: the speed working file)")
        ->check(outputName());
    curve_->add_flag("--json", a.curve.json, "Print the result as JSON");

    curves_ = app_.add_subcommand("curves", "List the named speed curves");
    curves_->add_flag("--json", a.curvesJson, "Print the list as JSON");

    render_ = app_.add_subcommand("render", "Render a project's edit list once from its clip");
    render_->add_option("PROJECT", a.render.project, "The project file (.velora)")->required();
    render_
        ->add_option("-o,--output", a.render.output,
                     "Where to write the result (default: the working file of the last edit's "
                     "tool)")
        ->check(outputName());
    render_->add_flag("--reencode", a.render.reencode,
                      "Re-encode every picture instead of copying the untouched ones");
    render_->add_flag("--json", a.render.json, "Print the result as JSON");
}

const CommandLineArguments& CommandLine::parse(int argc, const char* const* argv) {
    // Throws on wrong arguments and on a request for help, so the lookup below runs only after a
    // complete, valid parse.
    app_.parse(argc, argv);
    // Every subcommand needs its row here. One left out would still parse, but the command would
    // stay at its default, Command::speed, and the wrong operation would be chosen.
    const std::pair<CLI::App*, Command> commands[] = {
        {probe_, Command::probe},     {speed_, Command::speed},   {reverse_, Command::reverse},
        {trim_, Command::trim},       {merge_, Command::merge},   {music_, Command::music},
        {filters_, Command::filters}, {filter_, Command::filter}, {curve_, Command::curve},
        {curves_, Command::curves},   {render_, Command::render}};
    for (const auto& [subcommand, command] : commands) {
        // A subcommand converts to true when it appeared on the command line. With exactly one
        // allowed, a single row matches and the order of the rows doesn't matter.
        if (*subcommand) {
            arguments_.command = command;
        }
    }
    // Refers to this object's own member, so the caller must keep the CommandLine alive while it
    // uses the result.
    return arguments_;
}

}  // namespace velora::cli
