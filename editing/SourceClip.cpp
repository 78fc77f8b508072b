/*
 * Tells whether a path can be edited by running its tests in order: existence, folder, opening as
 * a movie, a video track, a length. The first that fails ends the run with its own sentence.
 */
#include "editing/SourceClip.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "media/Asset.h"

namespace velora::editing {
namespace {

std::optional<double> refuse(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> sourceClipSeconds(const std::string& path, std::string* error) {
    const std::filesystem::path file(path);
    // A path ending in a slash has no filename part, so the whole path is shown in the messages
    // instead.
    const std::string name = file.filename().empty() ? path : file.filename().string();
    std::error_code status;
    if (!std::filesystem::exists(file, status)) {
        return refuse(error, "\u201c" + path + "\u201d does not exist.");
    }
    if (std::filesystem::is_directory(file, status)) {
        return refuse(error, "\u201c" + name + "\u201d is a folder, not a video.");
    }
    media::MediaError openError;
    const std::shared_ptr<const media::Asset> movie = media::Asset::open(path, &openError);
    if (!movie) {
        return refuse(error, "\u201c" + name + "\u201d is not a video Velora can open (" +
                                 openError.localizedDescription + ").");
    }
    if (movie->tracksWithMediaType(media::MediaType::video).empty()) {
        return refuse(error, "\u201c" + name + "\u201d has no picture: Velora edits videos.");
    }
    const double seconds = movie->duration().seconds();
    // Written as a negation so that a NaN length, which fails every comparison, is refused along
    // with zero.
    if (!(seconds > 0)) {
        return refuse(error, "\u201c" + name + "\u201d is a still picture, not a video.");
    }
    return seconds;
}

}  // namespace velora::editing
