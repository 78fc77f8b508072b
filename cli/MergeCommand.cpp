#include "cli/MergeCommand.h"

#include <Tracksew/Tracksew.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/MergeInput.h"
#include "cli/Report.h"
#include "cli/TaskProgress.h"
#include "media/export/OutputFile.h"
#include "operations/WorkingFiles.h"

namespace velora::cli {
namespace {

// "FILE[,key=value]..." as a Tracksew input, or nothing when an option is not understood.
std::optional<Tracksew::Asset> parseInput(const std::string& argument) {
    std::optional<MergeInput> input = parseMergeInput(argument);
    if (!input) {
        return std::nullopt;
    }
    // A duration that was not given stays empty instead of becoming zero, which would be a length
    // of its own.
    std::optional<TracksewTime> duration;
    if (input->durationSeconds) {
        duration = TracksewTime::fromSeconds(*input->durationSeconds);
    }
    return Tracksew::Asset(input->path, input->volume,
                           TracksewTime::fromSeconds(input->startSeconds), duration);
}

// Moves the finished file to where the user asked, across file systems too (copied under a
// temporary name there, then renamed).
bool moveInto(const std::filesystem::path& from, const std::string& to, std::string& error) {
    std::error_code code;
    // A rename cannot cross file systems; any error from it, whatever the cause, leads to the copy
    // below.
    std::filesystem::rename(from, to, code);
    if (!code) {
        return true;
    }
    media::OutputFile partial(to);
    media::MediaError failure;
    if (partial.temporaryPath().empty()) {
        error = partial.error() ? partial.error()->localizedDescription : "";
        return false;
    }
    std::filesystem::copy_file(from, partial.temporaryPath(),
                               std::filesystem::copy_options::overwrite_existing, code);
    if (code) {
        error = media::writeError(code.value(), to).localizedDescription;
        return false;
    }
    if (!partial.commit(&failure)) {
        error = failure.localizedDescription;
        return false;
    }
    // The source goes only after the commit has succeeded, so a failed copy or commit leaves the
    // merged file where Tracksew wrote it.
    std::filesystem::remove(from);
    return true;
}

// Tracksew writes every merge's result under one name in a per-user folder under $TMPDIR, so
// that another merge running meanwhile in another process (a second velora-cli) would overwrite
// or remove this one's result before it is moved where the user asked. Such a merge makes its
// result inside this process's own temporary folder instead: $TMPDIR points there for the rest
// of the run (set before any thread starts; Tracksew reads it as a merge starts), and the folder
// goes once the result has moved. Nothing when no such folder can be had (the shared one then).
class OwnMergeFolder {
  public:
    OwnMergeFolder() {
        const std::string process = processTemporaryDirectory();
        if (process.empty()) {
            return;
        }
        std::error_code code;
        const std::filesystem::path folder = std::filesystem::path(process) / "merge";
        if (std::filesystem::create_directory(folder, code) || !code) {
            folder_ = folder;
            ::setenv("TMPDIR", folder_.c_str(), 1);
        }
    }
    ~OwnMergeFolder() {
        if (!folder_.empty()) {
            std::error_code code;
            std::filesystem::remove_all(folder_, code);
        }
    }
    OwnMergeFolder(const OwnMergeFolder&) = delete;
    OwnMergeFolder& operator=(const OwnMergeFolder&) = delete;

  private:
    std::filesystem::path folder_;
};

}  // namespace

int runMerge(const std::string& movie, const std::vector<std::string>& sounds,
             const std::string& output) {
    std::optional<Tracksew::Asset> video = parseInput(movie);
    if (!video) {
        return reportFailure("Cannot understand \"" + movie + "\".");
    }
    std::vector<Tracksew::Asset> inputs;
    for (const std::string& sound : sounds) {
        std::optional<Tracksew::Asset> input = parseInput(sound);
        if (!input) {
            return reportFailure("Cannot understand \"" + sound + "\".");
        }
        inputs.push_back(*input);
    }
    // Without -o the result stays at Tracksew's own name, which the run prints.
    std::optional<OwnMergeFolder> ownFolder;
    if (!output.empty()) {
        ownFolder.emplace();
    }
    std::atomic<float> fraction{0};
    std::atomic<bool> done{false};
    std::optional<TracksewResult> outcome;
    // Completions run on the calling thread's executor: this one runs them on Tracksew's thread.
    Tracksew tracksew([](TracksewTask task) { task(); }, [](const std::string&) {});
    const Tracksew::MergeHandle handle = tracksew.merge(
        *video, inputs, [&](float value) { fraction = value; },
        [&](TracksewResult result) {
            outcome = std::move(result);
            done = true;
        });
    showProgressUntil(
        "merge", [&] { return fraction.load(); }, [&] { return done.load(); },
        [&] { handle.cancel(); });
    if (!outcome->isSuccess()) {
        return reportFailure(outcome->failure().localizedDescription);
    }
    std::filesystem::path result = outcome->url();
    if (!output.empty()) {
        std::string error;
        if (!moveInto(result, output, error)) {
            return reportFailure(error);
        }
        result = output;
    }
    std::cout << result.string() << "\n";
    return 0;
}

}  // namespace velora::cli
