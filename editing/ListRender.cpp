/*
 * Turns an edit list into a movie on a detached thread and reports the outcome through one
 * callback. A list without a source is refused before a thread starts; otherwise the plan is made
 * first, the output path is settled next and the planned render runs last. Settling the path can
 * also set the container in the thread's own copy of the options, so the render must be given the
 * options after that step.
 */
#include "editing/ListRender.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#include "editing/EditStep.h"
#include "editing/RenderPlan.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"

namespace velora::editing {

media::FileType outputFileType(const ListRenderOptions& options) {
    if (options.fileType) {
        return *options.fileType;
    }
    // The extension is compared in lower case: "clip.MOV" gives a QuickTime movie, and a path with
    // no extension gives MPEG-4.
    std::string extension = std::filesystem::path(options.outputPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mov" ? media::FileType::quickTimeMovie : media::FileType::mpeg4;
}

namespace {

// Where the tool that makes the list's last edit keeps its working file (its folder made), and
// the container it writes there; nothing, with the reason, when the folder cannot be had.
std::optional<std::string> lastToolsWorkingFile(const EditList& list, ListRenderOptions& options,
                                                std::string* error) {
    // An empty list and the speed and curve edits keep this default.
    std::string path = workingfiles::speedVideo();
    if (!list.edits.empty()) {
        const Edit& last = list.edits.back();
        if (std::holds_alternative<TrimEdit>(last)) {
            path = workingfiles::trimOutput();
        } else if (std::holds_alternative<FilterEdit>(last)) {
            path = workingfiles::effectVideo(makeUuidString());
            // options.outputPath is still empty here, so outputFileType would pick MPEG-4 unless
            // the container is set now; a caller's own choice is kept.
            if (!options.fileType) {
                options.fileType = media::FileType::quickTimeMovie;
            }
        } else if (std::holds_alternative<ReverseEdit>(last) ||
                   std::holds_alternative<MusicEdit>(last)) {
            path = workingfiles::newVideo();
        }
    }
    if (!createDirectory(std::filesystem::path(path).parent_path().string(), error)) {
        return std::nullopt;
    }
    return path;
}

// Plans and renders on the calling thread; the file written or the reason.
EditStepResult renderOnThisThread(const EditList& list, ListRenderOptions options) {
    media::MediaError error;
    std::optional<RenderPlan> plan = planRender(list, options, &error);
    if (!plan) {
        return {error, {}};
    }
    std::string output = options.outputPath;
    // The ownTool route goes on with an empty output; the other routes get a path before they
    // render.
    if (output.empty() && plan->route != RenderRoute::ownTool) {
        std::string why;
        std::optional<std::string> workingFile = lastToolsWorkingFile(list, options, &why);
        if (!workingFile) {
            return {media::MediaError{media::MediaErrorCode::writeFailed, why}, {}};
        }
        output = *workingFile;
    }
    return renderPlanned(list, *plan, output, options);
}

}  // namespace

void renderEditList(const EditList& list, ListRenderCompletion completion,
                    ListRenderOptions options) {
    using media::MediaError;
    using media::MediaErrorCode;
    if (list.source.empty()) {
        completion(MediaError{MediaErrorCode::invalidArgument, "The edit list names no clip."},
                   std::nullopt);
        return;
    }
    // The detached thread owns its copies of the list, the callback and the options, because it
    // can outlive the caller's variables.
    std::thread([list, completion = std::move(completion), options = std::move(options)] {
        EditStepResult result = renderOnThisThread(list, options);
        if (result.error) {
            completion(result.error, std::nullopt);
        } else {
            if (options.running) {
                options.running->setProgress(1.0f);
            }
            completion(std::nullopt, result.output);
        }
    }).detach();
}

}  // namespace velora::editing
