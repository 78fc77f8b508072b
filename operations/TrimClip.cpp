#include "operations/TrimClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "media/SampleReader.h"
#include "operations/TrimRange.h"
#include "operations/WorkingFiles.h"

namespace velora {
namespace {
using namespace media;

// "(reason)" or "nil": how the log lines show an optional error.
std::string describe(const std::optional<MediaError>& error) {
    return error ? "(" + error->localizedDescription + ")" : std::string("nil");
}

// The presentation time of the picture shown at `time` (the last one that starts at or before
// it, or the first one when `time` comes before every picture); `time` itself for a clip whose
// pictures cannot be listed; nothing when the pictures stop short of the end the index declares
// (then `damage` says so) or there are none.
std::optional<Time> pictureShownAt(const Asset& asset, const AssetTrack& picture, Time time,
                                   std::optional<MediaError>& damage) {
    const std::optional<std::vector<SampleInfo>> table =
        SampleReader::readTable(asset.path(), picture.streamIndex);
    if (!table) {
        return time;  // the export reports what is wrong with the file
    }
    const std::vector<SampleInfo>& samples = *table;
    const Time readTo = samples.empty() ? picture.timeRange.start : samples.back().presentationTime;
    if (!readsToDeclaredEnd(picture, readTo)) {
        damage = damagedFileError(asset.path(), readTo.seconds());
        return std::nullopt;
    }
    if (samples.empty()) {
        return std::nullopt;
    }
    auto after = std::upper_bound(
        samples.begin(), samples.end(), time,
        [](Time t, const SampleInfo& sample) { return t < sample.presentationTime; });
    return after == samples.begin() ? samples.front().presentationTime
                                    : std::prev(after)->presentationTime;
}

}  // namespace

std::shared_ptr<ExportSession> trimClip(const std::shared_ptr<const Asset>& asset,
                                        float startSeconds, float endSeconds,
                                        TrimCompletion completion, const TrimOptions& options) {
    auto refuse = [&completion](MediaErrorCode code, std::string reason) {
        completion(MediaError{code, std::move(reason)}, std::nullopt);
        return nullptr;
    };
    if (!asset) {
        return refuse(MediaErrorCode::invalidArgument, "There is no clip to trim.");
    }
    const std::vector<AssetTrack> pictures = asset->tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        return refuse(MediaErrorCode::noSuchTrack,
                      "This file has no picture, so there is nothing to trim.");
    }
    const TimeRange requested = trimTimeRange(startSeconds, endSeconds);
    // The result starts on the picture shown at the requested start, whole, and its sound starts
    // with it.
    std::optional<Time> start;
    std::optional<MediaError> damage;
    if (std::isfinite(startSeconds) && std::isfinite(endSeconds) && startSeconds >= 0 &&
        !requested.isEmpty() && requested.start < asset->duration()) {
        start = pictureShownAt(*asset, pictures.front(), requested.start, damage);
    }
    if (damage) {
        return refuse(damage->code, damage->localizedDescription);
    }
    if (!start || *start >= requested.end()) {
        return refuse(MediaErrorCode::invalidArgument,
                      "The part to keep, from " + floatText(startSeconds) + " to " +
                          floatText(endSeconds) + " seconds, holds nothing of the clip.");
    }
    const TimeRange range = makeRangeFromStartToEnd(*start, requested.end());

    const std::string output =
        options.outputPath.empty() ? workingfiles::trimOutput() : options.outputPath;
    const std::string folder = std::filesystem::path(output).parent_path().string();
    if (std::string folderError; !folder.empty() && !createDirectory(folder, &folderError)) {
        return refuse(MediaErrorCode::writeFailed, folderError);
    }
    // Nothing is deleted first: the output may be the clip itself, which the export reads to
    // the end before its finished file takes the name.
    std::shared_ptr<ExportSession> session =
        ExportSession::create(asset, ExportPreset::highestQuality);
    if (!session) {
        return refuse(MediaErrorCode::noSuchTrack, "The clip has no picture or sound to keep.");
    }
    session->outputURL = output;
    session->outputFileType = FileType::mpeg4;
    session->timeRange = range;
    session->cutMethod = options.cutMethod;
    if (options.running) {
        options.running->follow(session);
    }
    ExportSession* raw = session.get();
    session->exportAsynchronously([raw, output, log = options.log,
                                   completion = std::move(completion)] {
        const ExportStatus status = raw->status();
        if (status == ExportStatus::completed) {
            completion(std::nullopt, output);
            return;
        }
        std::optional<MediaError> error = raw->error();
        if (log) {
            log((status == ExportStatus::cancelled ? "cancelled " : "failed ") + describe(error));
        }
        completion(error.value_or(MediaError{MediaErrorCode::encodeFailed,
                                             "The trimmed clip could not be written."}),
                   std::nullopt);
    });
    return session;
}

}  // namespace velora
