/*
 * Runs the edits in order, each step reading the movie the one before it wrote. At most one
 * finished intermediate is kept at a time, and it is deleted once the next step has ended, whether
 * that step worked or not.
 */
#include "editing/SequentialRender.h"

#include <filesystem>

#include "editing/EditStep.h"
#include "editing/TemporaryMovie.h"

namespace velora::editing {

EditStepResult renderEditsOneByOne(const EditList& list, const ListRenderOptions& options) {
    // An empty list still renders once, as the identity speed does.
    const std::vector<Edit> edits =
        list.edits.empty() ? std::vector<Edit>{SpeedEdit{1.0, false}} : list.edits;
    std::string input = list.source;
    std::optional<std::string> intermediate;  // the previous step's movie, when temporary
    // The source is never stored in `intermediate`, so this cannot delete it.
    auto removeIntermediate = [&intermediate] {
        if (intermediate) {
            std::error_code ignored;
            std::filesystem::remove(*intermediate, ignored);
            intermediate.reset();
        }
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        const bool last = i + 1 == edits.size();
        EditStepRequest request;
        request.input = input;
        if (last) {
            request.output = options.outputPath;
            request.fileType = outputFileType(options);
        } else {
            std::optional<std::string> path = temporaryMoviePath("-step.mp4");
            if (!path) {
                removeIntermediate();
                return {media::MediaError{media::MediaErrorCode::writeFailed,
                                          "There is no folder for temporary files."},
                        {}};
            }
            request.output = *path;
        }
        request.cutMethod = options.reencode ? media::CutMethod::reencode : options.cutMethod;
        if (options.running) {
            auto step = std::make_shared<RunningOperation>();
            // Weak, so the callbacks do not keep a finished step alive: it then reports full
            // progress and ignores a cancel.
            std::weak_ptr<RunningOperation> weak = step;
            // Each edit gets an equal part of the progress: with four edits, the second covers
            // 0.25 to 0.5.
            const float share = 1.0f / static_cast<float>(edits.size());
            options.running->follow(
                [weak] {
                    std::shared_ptr<RunningOperation> running = weak.lock();
                    return running ? running->progress() : 1.0f;
                },
                [weak] {
                    if (std::shared_ptr<RunningOperation> running = weak.lock()) {
                        running->cancel();
                    }
                },
                share * static_cast<float>(i), share * static_cast<float>(i + 1));
            request.running = step;
        }
        EditStepResult result = applyEditToFile(edits[i], request);
        // A cancel can arrive just as a step succeeds. Its movie is not yet in `intermediate`, so
        // it is removed here. A finished last step stands, cancelled or not.
        if (!result.error && !last && wasCancelled(options.running)) {
            result.error = operationCancelledError();
            std::error_code ignored;
            std::filesystem::remove(request.output, ignored);
        }
        removeIntermediate();
        if (result.error || last) {
            return result;
        }
        // Set only after the older movie was removed, or that one would be left behind.
        intermediate = request.output;
        input = request.output;
    }
    return {};  // not reached: the list holds at least one edit
}

}  // namespace velora::editing
