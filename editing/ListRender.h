#pragma once
// An edit list rendered into one movie from its original source. renderEditList may be called
// from any thread; the work runs on a thread of its own and its completion runs once, there (or
// at once on the caller's thread when the list is refused).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editing/Edit.h"
#include "media/ExportSession.h"
#include "operations/RunningOperation.h"

namespace velora::editing {

struct ListRenderOptions {
    // The movie to write, replaced only once the new one is whole; empty: the working file of the
    // tool that makes the list's last edit (SpeedVideo.m4v for a speed, and so on).
    std::string outputPath;
    std::shared_ptr<RunningOperation> running;  // progress 0..1 and cancel (RunningOperation.h)
    media::CutMethod cutMethod = media::CutMethod::smartCut;  // trims: smart cut or re-encode
    bool reencode = false;  // never copy compressed pictures (velora-cli --reencode)
    // The container to write; when empty, a QuickTime movie for a ".mov" output, else MPEG-4.
    std::optional<media::FileType> fileType;
};

// (nothing, the written file) on success; (the reason, nothing) on failure or cancel, nothing
// left behind.
using ListRenderCompletion = std::function<void(const std::optional<media::MediaError>& error,
                                                const std::optional<std::string>& url)>;

// Renders `list` from its original source into options.outputPath on a thread of its own; the
// completion runs once, on that thread (or at once on the caller's when the list is refused).
void renderEditList(const EditList& list, ListRenderCompletion completion,
                    ListRenderOptions options = {});

// The container options.fileType names, or the one the output's extension asks for.
media::FileType outputFileType(const ListRenderOptions& options);

}  // namespace velora::editing
