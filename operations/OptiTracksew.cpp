#include "operations/OptiTracksew.h"

#include <exception>
#include <variant>

#include "imaging/ApplyFilter.h"
#include "media/export/OutputFile.h"
#include "operations/FrameFilter.h"
#include "operations/RenderExport.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"

namespace velora {
namespace {

// Whether the filter makes a picture from an image alone, tried on a single pixel.
bool makesPicture(imaging::FilterId filter) {
    const imaging::Image pixel(1, 1);
    return imaging::applyFilter(filter, pixel).status == imaging::FilterStatus::filtered;
}

// A new working file name, or an empty string (with the reason) when Documents cannot be had.
std::string newEffectVideoPath(std::string* error) {
    if (!createDirectory(documentsDirectory(), error)) {
        return "";
    }
    // Every render has a new name, so what killed renders left is swept by the family's name.
    media::removeStaleTemporaries(documentsDirectory(), workingfiles::effectVideoNamePrefix());
    try {
        return workingfiles::effectVideo(makeUuidString());
    } catch (const std::exception& e) {
        *error = std::string("No unique file name could be made: ") + e.what() + ".";
        return "";
    }
}

}  // namespace

std::variant<imaging::FilterId, std::string> renderableFilter(const std::string& name) {
    std::optional<imaging::FilterId> filter = imaging::findFilter(name);
    if (!filter) {
        return "There is no filter named \"" + name + "\".";
    }
    const imaging::FilterEntry& entry = imaging::filterEntry(*filter);
    if (*filter == imaging::FilterId::original) {
        return std::string("No filter is chosen, so there is nothing to render.");
    }
    if (!makesPicture(*filter)) {
        return "The " + std::string(entry.title) +
               " filter needs a mask image and gives no picture without one, so the clip was "
               "left as it is.";
    }
    return *filter;
}

std::shared_ptr<media::ExportSession> OptiTracksew::applyFilter(
    const std::string& filterName, const std::string& sourceURL, RenderSuccess success,
    RenderFailure failure, const FilterRenderOptions& options) {
    using namespace media;
    std::variant<imaging::FilterId, std::string> filter = renderableFilter(filterName);
    if (const std::string* refusal = std::get_if<std::string>(&filter)) {
        failure(*refusal);
        return nullptr;
    }
    MediaError openError;
    std::shared_ptr<const Asset> asset = Asset::open(sourceURL, &openError);
    if (!asset) {
        failure(openError.localizedDescription);
        return nullptr;
    }
    std::vector<AssetTrack> pictures = asset->tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        failure(std::string("This file has no picture, so there is nothing to filter."));
        return nullptr;
    }
    std::string output = options.outputPath;
    if (output.empty()) {
        std::string pathError;
        output = newEffectVideoPath(&pathError);
        if (output.empty()) {
            failure(pathError);
            return nullptr;
        }
    }
    auto session = ExportSession::create(asset, ExportPreset::highestQuality);
    if (!session) {
        failure(std::nullopt);
        return nullptr;
    }
    // The export hands over the pictures as stored; the filter sees them as they are shown.
    auto frameFilter = std::make_shared<FrameFilter>(
        std::get<imaging::FilterId>(filter), pictures.front().preferredTransform.rotationDegrees());
    session->outputURL = output;
    session->outputFileType = options.fileType;
    // The filters that work on a frame's planes skip the round trip through RGBA wherever the
    // output keeps the frames' colours.
    if (frameFilter->filtersPlanes()) {
        session->videoPlanesHandler = makeVideoPlanesHandler(frameFilter);
    }
    session->videoFrameHandler = makeVideoFrameHandler(std::move(frameFilter));
    if (options.running) {
        options.running->follow(session);
    }
    exportAndReport(session, output, std::move(success), std::move(failure));
    return session;
}

imaging::Image OptiTracksew::filteredImage(const std::string& filterName,
                                           imaging::ConstImageView image) {
    imaging::FilterResult result = imaging::applyFilter(filterName, image);
    if (result.image) {
        return std::move(*result.image);
    }
    return imaging::Image::copyOf(image);
}

}  // namespace velora
