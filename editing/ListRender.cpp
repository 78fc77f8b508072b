#include "editing/ListRender.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#include "editing/EditStep.h"
#include "editing/SequentialRender.h"

namespace velora::editing {

media::FileType outputFileType(const ListRenderOptions& options) {
    if (options.fileType) {
        return *options.fileType;
    }
    std::string extension = std::filesystem::path(options.outputPath).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mov" ? media::FileType::quickTimeMovie : media::FileType::mpeg4;
}

void renderEditList(const EditList& list, ListRenderCompletion completion,
                    ListRenderOptions options) {
    using media::MediaError;
    using media::MediaErrorCode;
    if (list.source.empty()) {
        completion(MediaError{MediaErrorCode::invalidArgument, "The edit list names no clip."},
                   std::nullopt);
        return;
    }
    std::thread([list, completion = std::move(completion), options = std::move(options)] {
        EditStepResult result = renderEditsOneByOne(list, options);
        if (result.error) {
            completion(result.error, std::nullopt);
        } else {
            if (options.running) {
                options.running->setProgress(1.0f);
            }
            completion(std::nullopt, result.output);
        }
    }).detach();
}

}  // namespace velora::editing
