#pragma once
// Joins the picture of one movie with the sound of another file into an MPEG-4 movie (by
// default the shared result working file Documents/newVideo.mp4). Call from any thread; the
// completion runs once, on the export's thread (or on the calling thread when nothing could be
// exported).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/ExportSession.h"
#include "operations/ReverseSettings.h"

namespace velora {

using MergeCompletion = std::function<void(const std::optional<media::MediaError>& error,
                                           const std::optional<std::string>& url)>;

struct MergeOptions {
    std::string outputPath;  // empty: workingfiles::newVideo()
    // A file in use (the clip being edited) that must stay until the new movie replaces it.
    std::string clipInUse;
    LogSink log = logToConsole;
};

// The picture movie's first picture track (with its preferred transform) and the sound file's
// first sound track, each from zero to the end of the picture, plus the picture movie's own
// first sound track when it has one. Both are copied as they are, not encoded again. Gives the
// running export (for progress and cancel), or nothing when the completion has already run.
std::shared_ptr<media::ExportSession> mergeVideoWithAudio(const std::string& pictureURL,
                                                          const std::string& soundURL,
                                                          MergeCompletion completion,
                                                          const MergeOptions& options = {});

}  // namespace velora
