/*
 * Opens a media file and prints its duration and tracks as indented JSON on stdout. describeAsset
 * builds the JSON without printing it, and reportResult calls it too, so a change to its fields
 * also shows in the JSON reports of other commands.
 */
#include "cli/ProbeCommand.h"

#include <iostream>

#include "cli/Report.h"

namespace velora::cli {

nlohmann::json describeAsset(const media::Asset& asset) {
    // Starts as an explicit array, so a file without tracks gives [] where a default json value
    // would give null.
    nlohmann::json tracks = nlohmann::json::array();
    for (const media::AssetTrack& track : asset.tracks()) {
        nlohmann::json entry{
            {"id", track.trackID},
            {"type", track.mediaType == media::MediaType::video ? "video" : "audio"},
            {"codec", track.codecName},
            {"start", track.timeRange.start.seconds()},
            {"duration", track.timeRange.duration.seconds()},
            {"bitRate", track.estimatedDataRate}};
        // Picture and sound fields exclude each other, so a reader of the JSON should look at type
        // before expecting width or channels.
        if (track.mediaType == media::MediaType::video) {
            entry["width"] = track.naturalSize.width;
            entry["height"] = track.naturalSize.height;
            entry["rotation"] = track.preferredTransform.rotationDegrees();
            entry["frameRate"] = track.nominalFrameRate;
        } else {
            entry["channels"] = track.channelCount;
            entry["sampleRate"] = track.sampleRate;
        }
        tracks.push_back(entry);
    }
    return {{"path", asset.path()}, {"duration", asset.duration().seconds()}, {"tracks", tracks}};
}

int runProbe(const std::string& input) {
    media::MediaError error;
    auto asset = media::Asset::open(input, &error);
    if (!asset) {
        return reportFailure(error.localizedDescription);
    }
    std::cout << describeAsset(*asset).dump(2) << "\n";
    return 0;
}

}  // namespace velora::cli
