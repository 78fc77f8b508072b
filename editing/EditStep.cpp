/*
 * Runs one edit as a blocking render from the request's input movie to a file. applyEditToFile
 * picks the function for the edit's type; that function fills in the tool's options, starts the
 * tool with callbacks that report into a StepOutcome on its own stack, and blocks in wait until
 * one has run. Problems found before the tool starts, such as an unknown curve name, are returned
 * directly. The request's running operation goes to the tool and is asked again afterwards, to
 * tell a cancel from a failure.
 */
#include "editing/EditStep.h"

#include <filesystem>
#include <future>

#include "editing/MusicTrack.h"
#include "editing/TemporaryMovie.h"
#include "operations/MusicOperation.h"
#include "operations/OptiTracksew.h"
#include "operations/ReverseClip.h"
#include "operations/SpeedChange.h"
#include "operations/TrimClip.h"
#include "operations/curves/CurvePresets.h"
#include "operations/curves/CurveRender.h"

namespace velora::editing {
namespace {
using media::MediaError;
using media::MediaErrorCode;

// Waits for a tool's completion, however it reports it.
class StepOutcome {
  public:
    // The promise takes one value, so a second report of either kind would throw
    // std::future_error. A tool may report before its start call returns; wait then finds the
    // value ready.
    void succeed(const std::string& output) { finished_.set_value({std::nullopt, output}); }
    void fail(MediaError error) { finished_.set_value({std::move(error), {}}); }
    // A render's failure message; nothing stands for the tool's own generic failure.
    void failWith(const std::optional<std::string>& message, const char* fallback) {
        fail({MediaErrorCode::writeFailed, message.value_or(fallback)});
    }
    // A url means success even when an error comes with it. With neither, the generic message
    // stands in, so a failure still carries an error.
    void report(const std::optional<MediaError>& error, const std::optional<std::string>& url) {
        if (url) {
            succeed(*url);
        } else {
            fail(error.value_or(MediaError{MediaErrorCode::writeFailed, "The edit failed."}));
        }
    }
    // The outcome, a cancel taking the place of whatever failure it caused.
    EditStepResult wait(const std::shared_ptr<RunningOperation>& running) {
        // Blocks until a callback has set the promise. get also empties the future, so wait works
        // once per StepOutcome.
        EditStepResult outcome = ended_.get();
        // Only a failure is replaced: a cancel that comes after the tool has succeeded leaves the
        // finished file as the result.
        if (outcome.error && wasCancelled(running)) {
            outcome.error = operationCancelledError();
        }
        return outcome;
    }

  private:
    std::promise<EditStepResult> finished_;
    // Taken from finished_, so it must stay declared after it: members are initialised in
    // declaration order.
    std::future<EditStepResult> ended_ = finished_.get_future();
};

const auto silent = [](const std::string&) {};

EditStepResult applySpeed(const SpeedEdit& edit, const EditStepRequest& request) {
    StepOutcome outcome;
    // The callbacks hold outcome by reference, so this function must not return before wait does.
    // The same goes for the other steps.
    renderSpeedChange(
        request.input, edit.factor, [&](const std::string& url) { outcome.succeed(url); },
        [&](const std::optional<std::string>& m) {
            outcome.failWith(m, "The speed change failed.");
        },
        {request.output, edit.smooth, request.running,
         request.cutMethod == media::CutMethod::reencode});
    return outcome.wait(request.running);
}

EditStepResult applyCurve(const CurveEdit& edit, const EditStepRequest& request) {
    curves::CurveRequest curve{edit.points, curves::CurveUnits::seconds};
    if (!edit.preset.empty()) {
        const curves::CurvePreset* preset = curves::findCurvePreset(edit.preset);
        if (!preset) {
            return {MediaError{MediaErrorCode::invalidArgument,
                               "There is no curve named \"" + edit.preset + "\"."},
                    {}};
        }
        // A preset replaces any points, and the units change with it: its points are fractions of
        // the clip, so one at 0.5 falls at 5 s of a 10 s clip.
        curve = {preset->fractions, curves::CurveUnits::fractionsOfClip};
    }
    StepOutcome outcome;
    curves::renderSpeedCurve(
        request.input, curve, [&](const std::string& url) { outcome.succeed(url); },
        [&](const std::optional<std::string>& m) {
            outcome.failWith(m, "The speed curve could not be applied.");
        },
        {request.output, edit.smooth, request.running});
    return outcome.wait(request.running);
}

EditStepResult applyReverse(const EditStepRequest& request) {
    StepOutcome outcome;
    ReverseClipOptions options;
    options.outputPath = request.output;
    options.settings.log = silent;
    options.running = request.running;
    ReverseClipTask::start(
        request.input,
        [&](const std::optional<MediaError>& e, const std::optional<std::string>& url) {
            outcome.report(e, url);
        },
        options);
    return outcome.wait(request.running);
}

EditStepResult applyTrim(const TrimEdit& edit, const EditStepRequest& request) {
    MediaError openError;
    // trimClip takes an opened asset, not a path, so a movie that cannot be opened ends the step
    // here with the open error.
    std::shared_ptr<const media::Asset> asset = media::Asset::open(request.input, &openError);
    if (!asset) {
        return {openError, {}};
    }
    StepOutcome outcome;
    TrimOptions options;
    options.outputPath = request.output;
    options.log = silent;
    options.cutMethod = request.cutMethod;
    options.running = request.running;
    trimClip(
        asset, static_cast<float>(edit.startSeconds), static_cast<float>(edit.endSeconds),
        [&](const std::optional<MediaError>& e, const std::optional<std::string>& url) {
            outcome.report(e, url);
        },
        options);
    return outcome.wait(request.running);
}

EditStepResult applyFilter(const FilterEdit& edit, const EditStepRequest& request) {
    StepOutcome outcome;
    FilterRenderOptions options;
    options.outputPath = request.output;
    options.fileType = request.fileType;
    options.running = request.running;
    OptiTracksew::applyFilter(
        edit.name, request.input, [&](const std::string& url) { outcome.succeed(url); },
        [&](const std::optional<std::string>& m) {
            outcome.failWith(m, "The filter could not be applied.");
        },
        options);
    return outcome.wait(request.running);
}

EditStepResult applyMusic(const MusicEdit& edit, const EditStepRequest& request) {
    const std::optional<std::string> music = musicTrackPath(edit.track);
    if (!music) {
        return {MediaError{MediaErrorCode::fileNotFound, missingMusicTrackMessage(edit.track)}, {}};
    }
    const std::optional<std::string> pictureOnly = temporaryMoviePath("-picture.mp4");
    if (!pictureOnly) {
        return {MediaError{MediaErrorCode::writeFailed, "There is no folder for temporary files."},
                {}};
    }
    StepOutcome outcome;
    MusicOperationOptions options;
    options.pictureOnlyURL = *pictureOnly;
    options.resultURL = request.output;
    options.log = silent;
    options.running = request.running;
    startMusicOperation(
        request.input, *music,
        [&](const std::optional<MediaError>& e, const std::optional<std::string>& url) {
            outcome.report(e, url);
        },
        options);
    // The removal below has to wait for the tool's report, as the operation may use the
    // picture-only movie until then. It runs on success, failure and cancel alike.
    EditStepResult result = outcome.wait(request.running);
    // The picture-only movie is the operation's intermediate, never kept past the step.
    std::error_code ignored;
    // With an error_code a failed removal does not throw, so it cannot replace the step's result.
    std::filesystem::remove(*pictureOnly, ignored);
    return result;
}

}  // namespace

EditStepResult applyEditToFile(const Edit& edit, const EditStepRequest& request) {
    // A cancel made before the step starts no tool and creates no temporary file.
    if (wasCancelled(request.running)) {
        return {operationCancelledError(), {}};
    }
    return std::visit(
        [&](const auto& step) -> EditStepResult {
            using Kind = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Kind, SpeedEdit>) {
                return applySpeed(step, request);
            } else if constexpr (std::is_same_v<Kind, CurveEdit>) {
                return applyCurve(step, request);
            } else if constexpr (std::is_same_v<Kind, ReverseEdit>) {
                return applyReverse(request);
            } else if constexpr (std::is_same_v<Kind, TrimEdit>) {
                return applyTrim(step, request);
            } else if constexpr (std::is_same_v<Kind, FilterEdit>) {
                return applyFilter(step, request);
            } else {
                // Only MusicEdit gets here. A kind added to Edit without its own branch would land
                // here and fail to compile, as applyMusic takes no other type.
                return applyMusic(step, request);
            }
        },
        edit);
}

}  // namespace velora::editing
