/*
 * Folds the list into a composition, sets up an export session from it and blocks until that
 * session ends. The filters and the smooth picture times are handed to the session as callbacks,
 * and the running operation is attached before the export starts so that it can follow the whole
 * of it. The session's final status decides between the written path, a cancel and an error.
 */
#include "editing/OnePassRender.h"

#include <filesystem>

#include "editing/ListComposition.h"
#include "editing/ReversedPictures.h"
#include "operations/FrameFilter.h"

namespace velora::editing {
namespace {
using media::MediaError;
using media::MediaErrorCode;

// Every picture through the list's filters, in order: on its planes when every filter works on
// them (no round trip through RGBA), as RGBA otherwise and for the pictures whose colours the
// output does not keep.
void setFilters(media::ExportSession& session, const ListComposition& folded) {
    if (folded.filters.empty()) {
        return;
    }
    std::vector<std::shared_ptr<FrameFilter>> filters;
    // One filter that cannot work on planes rules out the planes handler for the whole chain; the
    // RGBA frame handler is set in either case.
    bool allOnPlanes = true;
    for (imaging::FilterId id : folded.filters) {
        filters.push_back(std::make_shared<FrameFilter>(id, folded.displayRotationDegrees));
        allOnPlanes = allOnPlanes && filters.back()->filtersPlanes();
    }
    if (filters.size() == 1) {
        if (allOnPlanes) {
            session.videoPlanesHandler = makeVideoPlanesHandler(filters.front());
        }
        session.videoFrameHandler = makeVideoFrameHandler(filters.front());
        return;
    }
    if (allOnPlanes) {
        session.videoPlanesHandler = makeVideoPlanesHandler(filters);
    }
    // The move empties the vector, so this has to come after the planes handler, which needs the
    // same filters.
    session.videoFrameHandler = makeVideoFrameHandler(std::move(filters));
}

// Where smooth slow motion puts the pictures: the folded list's times, in turn.
void setSmoothPictures(media::ExportSession& session, const ListComposition& folded) {
    if (!folded.smooth) {
        return;
    }
    session.interpolatedFrameRate = folded.frameRate;
    // The closures share this one copy of the times, so they do not depend on the folded list
    // staying alive.
    auto times = std::make_shared<const std::vector<media::Time>>(folded.pictureTimes);
    session.interpolatedFrameTimes = [times] {
        // Each call of the outer function returns a new walker with its own index from 0, so a
        // second walk starts again at the first time.
        return [times, next = size_t{0}]() mutable -> std::optional<media::Time> {
            if (next >= times->size()) {
                return std::nullopt;
            }
            return (*times)[next++];
        };
    };
}

}  // namespace

EditStepResult renderInOnePass(const EditList& list, const std::string& output,
                               const ListRenderOptions& options) {
    if (wasCancelled(options.running)) {
        return {operationCancelledError(), {}};
    }
    // Tested before the list is folded; a check that fails does not throw and counts as no folder.
    if (std::error_code code; std::filesystem::is_directory(output, code)) {
        return {MediaError{MediaErrorCode::writeFailed,
                           "Unable to delete file: \"" + output + "\" is a folder."},
                {}};
    }
    MediaError error;
    std::optional<ListComposition> folded = composeList(list, &error);
    if (!folded) {
        return {error, {}};
    }
    auto session =
        media::ExportSession::create(folded->composition, media::ExportPreset::highestQuality);
    if (!session) {
        return {MediaError{MediaErrorCode::noSuchTrack, "There is no picture or sound to render."},
                {}};
    }
    session->outputURL = output;
    session->outputFileType = outputFileType(options);
    session->shouldOptimizeForNetworkUse = true;
    session->reversedPictures = std::make_shared<ReversedPictures>();
    setFilters(*session, *folded);
    setSmoothPictures(*session, *folded);
    if (options.running) {
        options.running->follow(session);
    }
    session->exportAsynchronously([] {});
    session->waitUntilFinished();
    switch (session->status()) {
        case media::ExportStatus::completed:
            return {std::nullopt, output};
        case media::ExportStatus::cancelled:
            return {operationCancelledError(), {}};
        default:
            // A failure without a reason of its own still yields an error, since renderEditList
            // takes a result without one as success.
            return {session->error().value_or(
                        MediaError{MediaErrorCode::writeFailed, "The movie could not be written."}),
                    {}};
    }
}

}  // namespace velora::editing
