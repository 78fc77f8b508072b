#pragma once
// What an export runs on its worker thread: the composition (already cut to the export's
// range), where to write and how, the cancel flag and a progress callback.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "media/ExportSession.h"

namespace media {

struct ExportJob {
    const Composition& composition;
    std::string path;  // a temporary file; the session renames it into place
    FileType fileType;
    bool optimizeForNetwork;
    const AudioMix* audioMix;
    const VideoFrameHandler* frameHandler;
    const VideoPlanesHandler* planesHandler;
    const std::atomic<bool>& cancelled;
    std::function<void(float)> reportProgress;
    std::optional<double> interpolatedFrameRate;  // see ExportSession
    std::function<std::function<std::optional<Time>()>()> interpolatedFrameTimes;
    std::shared_ptr<const ReversedPictureReader> reversedPictures;  // see ExportSession
};

// H.264 + AAC; gives the error that stopped it, if any.
std::optional<MediaError> runTranscode(const ExportJob& job);
// The samples copied as they are, retimed to the composition.
std::optional<MediaError> runPassthrough(const ExportJob& job);
// The pictures copied with their times scaled, the sound encoded (RetimedCopy.h).
std::optional<MediaError> runRetimedCopy(const ExportJob& job);

// The first track of `type` that holds any media, or nothing.
const CompositionTrack* firstTrackWithMedia(const Composition& composition, MediaType type);

}  // namespace media
