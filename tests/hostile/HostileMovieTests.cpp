// Every tool of velora-cli over a table of unusual, damaged and lying movies: each run either
// gives a usable movie of the right length or fails with one clear line and leaves nothing behind.
// Never a crash, a hang, a half-written file or an empty success.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CliProcess.h"
#include "MovieDamage.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

namespace fs = std::filesystem;
using namespace velora::fixtures;
using namespace velora::hostile;

namespace {

constexpr auto kTimeBound = std::chrono::seconds(60);
// The expected lengths in the tool table derive from this, so changing it moves them too, except
// trim's fixed 1 second.
constexpr double kClipSeconds = 2.0;

// What a file is, and what the tools owe it.
enum class Verdict {
    works,    // an intact movie with a picture: every tool must give a correct result
    either,   // damaged: a correct result or a clear refusal
    refused,  // nothing to work on: every tool must refuse
};

struct HostileFile {
    const char* name;  // also the file name
    Verdict verdict;
    bool hasSound;
    std::function<void(const std::string& path, const ScratchDir& scratch)> make;
    // A byte-flipped copy of a 1-second clip kept in regressions/: a result holds every picture
    // that ffmpeg decodes from it, spread over about its length.
    bool heldToFfmpeg = false;
};

// Small and short, because each file goes through all the tools, with decoding of the results on
// top.
ClipSpec small() {
    ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.durationSeconds = kClipSeconds;
    return spec;
}

// Returns a maker that starts from small() and applies one change. The change is captured by value
// because the maker outlives this call in the static table.
std::function<void(const std::string&, const ScratchDir&)> clip(
    std::function<void(ClipSpec&)> change) {
    return [change](const std::string& path, const ScratchDir&) {
        ClipSpec spec = small();
        change(spec);
        makeClip(path, spec);
    };
}

// A plain clip with its index first, the base for byte-level damage.
std::string indexFirst(const ScratchDir& scratch) {
    const std::string base = scratch.file("base.mp4");
    const std::string indexed = scratch.file("indexed.mp4");
    // Built on first use and then shared by the damaged files. The plain existence check needs no
    // lock because the makers run one after another, before the workers start.
    if (!fs::exists(indexed)) {
        makeClip(base, small());
        remuxMp4(base, indexed, KeptSamples::all);
    }
    return indexed;
}

// Damages a fresh copy in place. The shared base must stay intact, or one file's damage would
// carry over into the next.
std::function<void(const std::string&, const ScratchDir&)> damaged(
    std::function<void(const std::string&)> damage) {
    return [damage](const std::string& path, const ScratchDir& scratch) {
        fs::copy_file(indexFirst(scratch), path, fs::copy_options::overwrite_existing);
        damage(path);
    };
}

// Keeps the leading `fraction` of the file. With the index in front, the cut takes the samples at
// the end first.
std::function<void(const std::string&, const ScratchDir&)> truncated(double fraction) {
    return [fraction](const std::string& path, const ScratchDir& scratch) {
        truncateCopy(indexFirst(scratch), path, fraction);
    };
}

// A damaged file kept as it was found (regressions/, beside this file).
std::function<void(const std::string&, const ScratchDir&)> regression(const std::string& name) {
    return [name](const std::string& path, const ScratchDir&) {
        fs::copy_file(fs::path(VELORA_HOSTILE_REGRESSIONS) / name, path,
                      fs::copy_options::overwrite_existing);
    };
}

// A damaged 1-second clip that the byte-flip campaign (fuzz/mutant-campaign) found, held to
// ffmpeg's decode of it.
HostileFile flippedClip(const char* name) {
    return {name, Verdict::either, true, regression(name), true};
}

const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files = {
        {"plain.mp4", Verdict::works, true, clip([](ClipSpec&) {})},
        {"zero-bytes.mp4", Verdict::refused, false,
         [](const std::string& path, const ScratchDir&) { std::ofstream{path}; }},
        {"text.mp4", Verdict::refused, false,
         [](const std::string& path, const ScratchDir&) {
             std::ofstream{path} << "This is a shopping list, not a movie.\nMilk\nBread\n";
         }},
        {"truncated-10.mp4", Verdict::either, true, truncated(0.10)},
        {"truncated-50.mp4", Verdict::either, true, truncated(0.50)},
        {"truncated-90.mp4", Verdict::either, true, truncated(0.90)},
        {"lying-durations.mp4", Verdict::either, true,
         damaged([](const std::string& path) { scaleDeclaredDurations(path, 1000); })},
        {"lying-sizes.mp4", Verdict::either, true,
         damaged([](const std::string& path) { overstateSampleSizes(path, 0x40000000); })},
        {"huge-frame.mp4", Verdict::either, true,
         damaged([](const std::string& path) { declareFrameSize(path, 30000, 30000); })},
        {"empty-tracks.mp4", Verdict::refused, true,
         [](const std::string& path, const ScratchDir& scratch) {
             remuxMp4(indexFirst(scratch), path, KeptSamples::none);
         }},
        {"empty-sound-track.mp4", Verdict::works, false,
         [](const std::string& path, const ScratchDir& scratch) {
             remuxMp4(indexFirst(scratch), path, KeptSamples::pictureOnly);
         }},
        {"odd-321x241.mp4", Verdict::works, true, clip([](ClipSpec& spec) {
             spec.width = 321;
             spec.height = 241;
             spec.videoCodec = VideoCodec::Mpeg4;
         })},
        {"10-bit.mp4", Verdict::works, true,
         clip([](ClipSpec& spec) { spec.pixelFormat = AV_PIX_FMT_YUV420P10LE; })},
        {"444.mp4", Verdict::works, true,
         clip([](ClipSpec& spec) { spec.pixelFormat = AV_PIX_FMT_YUV444P; })},
        {"hevc.mp4", Verdict::works, true,
         clip([](ClipSpec& spec) { spec.videoCodec = VideoCodec::Hevc; })},
        {"vp9-opus.webm", Verdict::works, true, clip([](ClipSpec& spec) {
             spec.container = Container::WebM;
             spec.videoCodec = VideoCodec::Vp9;
             spec.audioCodec = AudioCodec::Opus;
         })},
        {"rotated.mp4", Verdict::works, true,
         clip([](ClipSpec& spec) { spec.rotationDegrees = 90; })},
        {"variable-rate.mp4", Verdict::works, true,
         clip([](ClipSpec& spec) { spec.variableFrameRate = true; })},
        {"late-sound.mp4", Verdict::works, true,
         clip([](ClipSpec& spec) { spec.audioStartSeconds = 1.0; })},
        {"picture-only.mp4", Verdict::works, false,
         clip([](ClipSpec& spec) { spec.withAudio = false; })},
        {"sound-only.m4a", Verdict::refused, true,
         clip([](ClipSpec& spec) { spec.withVideo = false; })},
        // Two seconds of MPEG-4 Part 2 and MP3 from the ffmpeg command line, one byte of the
        // picture stream's AVI header flipped: its scale, so that each picture lasts 2.3 days,
        // and its length, so that the track declares 123 days.
        {"avi-picture-lasting-days.avi", Verdict::either, true,
         regression("avi-picture-lasting-days.avi")},
        {"avi-track-declaring-days.avi", Verdict::either, true,
         regression("avi-track-declaring-days.avi")},
        // One picture's time 17 s after its neighbours' (Matroska).
        flippedClip("one-picture-17s-late.mkv"),
        // The picture track's rate 21000 a second: its 30 pictures within 1.4 ms (AVI).
        flippedClip("21000-pictures-a-second.avi"),
        // Every picture at one time (a damaged MP4 index), and pictures that do not decode
        // (damaged parameter sets): no copy of their packets is a result.
        flippedClip("picture-times-all-alike.mp4"),
        flippedClip("undecodable-pictures.mp4"),
    };
    return files;
}

// One column of the table: how to build the command line, and what a correct result looks like.
struct Tool {
    const char* name;
    std::function<std::vector<std::string>(const std::string& input, const std::string& output,
                                           const std::string& sound)>
        arguments;
    // The exact target, within a tolerance, for intact files; for damaged ones it is an upper
    // limit.
    double resultSeconds;  // the result's length for an intact 2-second clip
    bool needsSound;       // refusing a movie without sound is correct
};

const std::vector<Tool>& tools() {
    static const std::vector<Tool> all = {
        {"speed",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"speed", "0.5", in, "-o", out};
         },
         2 * kClipSeconds, false},
        {"reverse",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"reverse", in, "-o", out};
         },
         kClipSeconds, false},
        {"trim",
         [](const std::string& in, const std::string& out, const std::string&) {
             std::vector<std::string> words = trimWords(in, "0.5", "1.5");
             words.insert(words.end(), {"-o", out});
             return words;
         },
         1.0, false},
        {"filter",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"filter", "Noir", in, "-o", out};
         },
         kClipSeconds, false},
        {"music",
         [](const std::string& in, const std::string& out, const std::string& sound) {
             return std::vector<std::string>{"music", in, "--track", sound, "-o", out};
         },
         kClipSeconds, false},
        {"merge",
         [](const std::string& in, const std::string& out, const std::string& sound) {
             return std::vector<std::string>{"merge", in, sound, "-o", out};
         },
         kClipSeconds, true},
        // A list of several edits, rendered in one pass (reversed pictures included).
        {"render",
         [](const std::string& in, const std::string& out, const std::string&) {
             const std::string project = in + ".stack.velora";
             nlohmann::json list = {
                 {"velora", 1},
                 {"source", in},
                 {"edits", {{{"speed", 2.0}}, {{"filter", "Noir"}}, {{"reverse", true}}}}};
             std::ofstream(project) << list.dump();
             return std::vector<std::string>{"render", project, "-o", out};
         },
         kClipSeconds / 2, false},
    };
    return all;
}

// What a finished movie holds, read with the libraries directly.
struct MovieFacts {
    bool opens = false;
    bool hasPicture = false;
    bool hasSound = false;
    double durationSeconds = 0;
    int frames = 0;
    double firstFrameSeconds = 0;
    double lastFrameSeconds = 0;
    // Worded to follow "the result ", as judge() prints it. Empty means that nothing was found
    // wrong.
    std::string problem;
};

MovieFacts inspect(const std::string& path) {
    MovieFacts facts;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) {
        facts.problem = "does not open";
        return facts;
    }
    facts.opens = avformat_find_stream_info(context, nullptr) >= 0;
    facts.hasPicture = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
    facts.hasSound = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    facts.durationSeconds = context->duration > 0 ? context->duration / double(AV_TIME_BASE) : 0;
    avformat_close_input(&context);
    if (!facts.hasPicture) {
        facts.problem = "has no picture track";
        return facts;
    }
    try {
        const std::vector<DecodedFrame> frames = readVideoFrames(path);
        facts.frames = static_cast<int>(frames.size());
        facts.firstFrameSeconds = frames.empty() ? 0 : frames.front().seconds;
        facts.lastFrameSeconds = frames.empty() ? 0 : frames.back().seconds;
    } catch (const std::exception& error) {
        facts.problem = std::string("pictures do not decode: ") + error.what();
    }
    return facts;
}

// Files in a folder, recursively, whose names say they were left half-written.
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Matches "partial" anywhere in the name, and for folders as well as files.
        if (entry.path().filename().string().find("partial") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// The verdict on one file with one tool. Workers fill it in, and the main thread prints and
// reports it afterwards.
struct Cell {
    std::string summary;              // for the table: "ok 4.00 s" or "refused: ..."
    std::vector<std::string> faults;  // what breaks the promise
    int frames = 0;                   // pictures in a result
};

// The pictures ffmpeg decodes from a file (their times), none when it decodes nothing.
std::vector<double> ffmpegPictureTimes(const std::string& path) {
    std::vector<double> times;
    try {
        for (const DecodedFrame& frame : readVideoFrames(path)) {
            times.push_back(frame.seconds);
        }
    } catch (const std::exception&) {
    }
    return times;
}

// A success on a damaged clip against ffmpeg's own decode of it: as many pictures (of the tool's
// range), no longer than the clip scaled by the tool, its pictures not bunched together.
void compareWithFfmpeg(const std::vector<double>& source, const Tool& tool, const MovieFacts& facts,
                       std::vector<std::string>& faults) {
    const bool trims = tool.name == std::string("trim");
    const double start = source.empty() ? 0 : source.front();
    const auto owed = static_cast<int>(std::count_if(source.begin(), source.end(), [&](double t) {
        return !trims || (t - start >= 0.5 - 1.0 / 30 && t - start < 1.5);
    }));
    // One picture of slack: where the range starts between two pictures.
    if (facts.frames < owed - 1) {
        faults.push_back("holds " + std::to_string(facts.frames) + " pictures, ffmpeg decodes " +
                         std::to_string(owed));
    }
    const double scale = trims ? 1.0 : tool.resultSeconds / kClipSeconds;
    const double length = source.empty() ? 0 : source.back() - start + 1.0 / 30;
    if (!trims && facts.durationSeconds > length * scale + 0.3) {
        faults.push_back("lasts " + std::to_string(facts.durationSeconds) + " s, the clip " +
                         std::to_string(length) + " s");
    }
    if (facts.frames > 2 &&
        facts.lastFrameSeconds - facts.firstFrameSeconds < 0.25 * facts.durationSeconds) {
        faults.push_back(std::to_string(facts.frames) + " pictures within " +
                         std::to_string(facts.lastFrameSeconds - facts.firstFrameSeconds) +
                         " s of " + std::to_string(facts.durationSeconds));
    }
}

Cell judge(const HostileFile& file, const std::vector<double>& ffmpegTimes, const Tool& tool,
           const CliOutcome& run, const std::string& runFolder, const std::string& outputFolder,
           const std::string& output) {
    Cell cell;
    auto fault = [&](const std::string& text) { cell.faults.push_back(text); };
    for (const std::string& left : leftovers(runFolder)) {
        fault("left " + left);
    }
    // Working files go with the run that wrote them, whatever its end.
    for (const auto& entry : fs::recursive_directory_iterator(runFolder + "/tmp")) {
        if (!entry.is_directory()) {
            fault("left the working file " + entry.path().string());
        }
    }
    if (run.timedOut) {
        cell.summary = "HANG";
        fault("still running after the time bound");
        return cell;
    }
    if (run.signal != 0) {
        cell.summary = "CRASH signal " + std::to_string(run.signal);
        fault(cell.summary);
        return cell;
    }
    if (run.exitStatus != 0) {
        std::string line = run.err;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        cell.summary = "refused: " + line;
        if (line.empty() || line.find('\n') != std::string::npos ||
            line.rfind("velora-cli: ", 0) != 0) {
            fault("the failure is not one clear line: \"" + run.err + "\"");
        }
        if (!fs::is_empty(outputFolder)) {
            fault("a failed run left files in the output folder");
        }
        const bool mayRefuse =
            file.verdict != Verdict::works || (tool.needsSound && !file.hasSound);
        if (!mayRefuse) {
            fault("refused an intact movie");
        }
        return cell;
    }
    const MovieFacts facts = inspect(output);
    std::ostringstream summary;
    summary << "ok " << std::fixed << std::setprecision(2) << facts.durationSeconds << " s";
    cell.summary = summary.str();
    cell.frames = facts.frames;
    if (!facts.problem.empty()) {
        fault("the result " + facts.problem);
        return cell;
    }
    if (facts.frames == 0) {
        fault("the result holds no picture");
    }
    if (facts.lastFrameSeconds > facts.durationSeconds + 0.1) {
        fault("a frame at " + std::to_string(facts.lastFrameSeconds) + " s lies past the end");
    }
    if (file.verdict == Verdict::refused) {
        fault("made a movie out of nothing");
    }
    if (file.heldToFfmpeg) {
        compareWithFfmpeg(ffmpegTimes, tool, facts, cell.faults);
    }
    if (file.verdict == Verdict::works) {
        if (file.hasSound && !facts.hasSound) {
            fault("the clip's sound is lost");
        }
        if (std::abs(facts.durationSeconds - tool.resultSeconds) > 0.15) {
            fault("lasts " + std::to_string(facts.durationSeconds) + " s, not " +
                  std::to_string(tool.resultSeconds));
        }
    } else if (facts.durationSeconds <= 0 || facts.durationSeconds > tool.resultSeconds + 0.15) {
        // Damage can only remove content, never add it.
        fault("lasts " + std::to_string(facts.durationSeconds) + " s, at most " +
              std::to_string(tool.resultSeconds) + " expected");
    }
    if (run.out != output + "\n") {
        fault("printed \"" + run.out + "\" instead of the result's path");
    }
    return cell;
}

}  // namespace

TEST(HostileMovies, EveryToolGivesACorrectResultOrOneClearRefusal) {
    av_log_set_level(AV_LOG_ERROR);  // the fixtures' encoders talk a lot
    ScratchDir scratch;
    std::map<std::string, std::vector<double>> ffmpegTimes;
    for (const HostileFile& file : hostileFiles()) {
        file.make(scratch.file(file.name), scratch);
        ffmpegTimes[file.name] =
            file.heldToFfmpeg ? ffmpegPictureTimes(scratch.file(file.name)) : std::vector<double>{};
    }
    ClipSpec tone;
    tone.withVideo = false;
    tone.durationSeconds = 1.0;
    tone.audioFrequencyHz = 660;
    const std::string sound = scratch.file("tone.m4a");
    makeClip(sound, tone);

    struct Job {
        const HostileFile* file;
        const Tool* tool;
        Cell cell;
    };
    std::vector<Job> jobs;
    for (const HostileFile& file : hostileFiles()) {
        for (const Tool& tool : tools()) {
            jobs.push_back({&file, &tool, {}});
        }
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& job = jobs[i];
            const std::string runFolder =
                scratch.file(std::string("run-") + job.file->name + "-" + job.tool->name);
            const std::string outputFolder = runFolder + "/out";
            fs::create_directories(outputFolder);
            fs::create_directories(runFolder + "/tmp");
            const std::string extension = job.tool->name == std::string("merge") ? "mp4" : "m4v";
            const std::string output = outputFolder + "/result." + extension;
            CliCall call{job.tool->arguments(scratch.file(job.file->name), output, sound),
                         {{"XDG_DATA_HOME", runFolder + "/data"}, {"TMPDIR", runFolder + "/tmp"}},
                         runFolder};
            const CliOutcome run = runBounded(VELORA_CLI, call, kTimeBound);
            job.cell = judge(*job.file, ffmpegTimes.at(job.file->name), *job.tool, run, runFolder,
                             outputFolder, output);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    std::cout << "\nfile \\ tool";
    for (const Tool& tool : tools()) {
        std::cout << " | " << tool.name;
    }
    std::cout << "\n";
    for (size_t i = 0; i < jobs.size(); i += tools().size()) {
        std::cout << jobs[i].file->name;
        for (size_t t = 0; t < tools().size(); ++t) {
            // Paths in messages, shortened to their names for the table.
            std::string summary = jobs[i + t].cell.summary;
            for (size_t at; (at = summary.find(scratch.path() + "/")) != std::string::npos;) {
                summary.erase(at, scratch.path().size() + 1);
            }
            std::cout << " | " << summary;
        }
        std::cout << "\n";
    }
    // A result shows as many of the clip's pictures as the intact clip gives (a damaged file's
    // last picture frozen over the rest is not a result). The plain clip comes first.
    for (size_t i = 0; i < jobs.size(); ++i) {
        const int plainFrames = jobs[i % tools().size()].cell.frames;
        if (!jobs[i].file->heldToFfmpeg && jobs[i].cell.frames > 0 &&
            jobs[i].cell.frames < plainFrames * 9 / 10) {
            jobs[i].cell.faults.push_back("shows " + std::to_string(jobs[i].cell.frames) +
                                          " pictures, the intact clip " +
                                          std::to_string(plainFrames));
        }
    }
    for (const Job& job : jobs) {
        for (const std::string& fault : job.cell.faults) {
            ADD_FAILURE() << job.file->name << " x " << job.tool->name << ": " << fault;
        }
    }
}
