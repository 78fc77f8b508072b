#pragma once
// The music tool's media work: the clip's picture exported alone (dropping its own sound), then
// the music laid under that picture — repeated or cut to the picture's length — and exported as
// the result, H.264 + AAC MPEG-4 with its index first. Start from any thread; each completion
// runs once, on an export thread (or at once on the calling thread when nothing could start).
#include <functional>
#include <optional>
#include <string>

#include "media/MediaError.h"
#include "operations/ConsoleLog.h"
#include "operations/RunningOperation.h"

namespace velora {

// (nothing, the output URL) on success; (the reason, nothing) otherwise.
using MusicCompletion = std::function<void(const std::optional<media::MediaError>& error,
                                           const std::optional<std::string>& url)>;

struct MusicOperationOptions {
    std::string pictureOnlyURL;  // the picture-only intermediate; Documents/FinalVideo.mp4 if empty
    std::string resultURL;       // the result; Documents/newVideo.mp4 if empty
    LogSink log = logToConsole;
    // Follows and cancels the operation (see RunningOperation); may be empty. The picture-only
    // export is the first half of its progress, the merge the second.
    std::shared_ptr<RunningOperation> running;
};

// Whether `musicURL` can be laid under a clip: it opens, has a sound track, and its duration is
// finite and above zero (the plan divides by it). The reason when it cannot.
std::optional<media::MediaError> checkMusicFile(const std::string& musicURL);

// Removes the file at `url` if there is one. When that fails, logs "Couldn't remove existing
// destination file: " and the reason, and goes on.
void removeExistingDestination(const std::string& url, const LogSink& log = logToConsole);

// Exports the clip's first picture track alone — over the clip's whole duration, with its
// transform — to options.pictureOnlyURL, after removing what is there (unless it is the clip
// itself, which the export then replaces once whole). Logs "success", or "failed " and the
// reason. Gives the URL that the completion will receive on success (the editor's
// `mutableVideoURL`), or nothing when the export could not start; the completion has then been
// called with the reason.
std::optional<std::string> exportPictureOnly(const std::string& clipURL, MusicCompletion completion,
                                             const MusicOperationOptions& options = {});

// Lays the music of `musicURL` under the picture of `pictureURL` following planMusic, and exports
// the picture and the music alone to options.resultURL. The file there is replaced only when the
// new movie is whole: a failure leaves it as it was.
void mergeMusicWithVideo(const std::string& pictureURL, const std::string& musicURL,
                         MusicCompletion completion, const MusicOperationOptions& options = {});

// The whole music operation on `clipURL`: the music is checked first (nothing is exported for a
// file that cannot be used), then exportPictureOnly, then, on its export thread,
// mergeMusicWithVideo. The completion receives the result's URL or the first failure. A cancelled
// operation also removes the picture-only intermediate it wrote. Gives the picture-only URL as
// exportPictureOnly does.
std::optional<std::string> startMusicOperation(const std::string& clipURL,
                                               const std::string& musicURL,
                                               MusicCompletion completion,
                                               const MusicOperationOptions& options = {});

}  // namespace velora
