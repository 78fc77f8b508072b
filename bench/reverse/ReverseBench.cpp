// velora-reverse-bench INPUT -o OUTPUT [--budget-mib N]: reverses a clip as the reverse tool
// does and prints, as one line of JSON, what it held and how much memory the process peaked at.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "operations/ReverseClip.h"

extern "C" {
#include <libavutil/log.h>
}

// Takes the options, starts one reverse task, blocks until it ends, then joins the task's
// statistics with the process's peak resident size in one report. A failure goes to stderr with
// status 1 and leaves stdout empty, so a script can tell it from a result.
int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    std::string input;
    velora::ReverseClipOptions options;
    // The option counts whole MiB and the task takes bytes: shifting by 20 converts, so 512
    // becomes 536870912 below.
    size_t budgetMebibytes = velora::kDefaultFrameMemoryBudgetBytes >> 20;
    CLI::App app{"Reverse a clip, picture and sound, and report the memory it took."};
    app.add_option("INPUT", input, "The clip")->required();
    app.add_option("-o,--output", options.outputPath, "Where to write the result")->required();
    app.add_option("--budget-mib", budgetMebibytes, "Memory for decoded pictures, in MiB");
    CLI11_PARSE(app, argc, argv);
    options.settings.frameMemoryBudgetBytes = budgetMebibytes << 20;

    // Declared before the task because the callback writes to it by reference; it is read after
    // the wait.
    std::optional<std::string> failure;
    auto task = velora::ReverseClipTask::start(
        input,
        [&failure](const std::optional<media::MediaError>& error,
                   const std::optional<std::string>&) {
            if (error) {
                failure = error->localizedDescription;
            }
        },
        options);
    task->waitUntilFinished();
    if (failure) {
        std::fprintf(stderr, "velora-reverse-bench: %s\n", failure->c_str());
        return 1;
    }
    velora::ReverseStatistics s = task->statistics();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so one division by 1024 makes MiB: 204800 prints as 200.0.
    std::printf(
        "{\"frames\": %lld, \"segments\": %lld, \"peakFramesHeld\": %lld, "
        "\"peakMiBHeld\": %.1f, \"spilledFrames\": %lld, \"soundFrames\": %lld, "
        "\"peakRssMiB\": %.1f}\n",
        static_cast<long long>(s.frames), static_cast<long long>(s.segments),
        static_cast<long long>(s.peakFramesHeld), static_cast<double>(s.peakBytesHeld) / (1 << 20),
        static_cast<long long>(s.spilledFrames), static_cast<long long>(s.soundFrames),
        static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
