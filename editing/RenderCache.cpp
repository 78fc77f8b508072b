/*
 * Looks a render up by its list's JSON text and trusts it only while a fresh stat of the file
 * equals the state stored by remember().
 */
#include "editing/RenderCache.h"

#include <sys/stat.h>

#include <iterator>

#include "editing/ProjectFile.h"

namespace velora::editing {

std::optional<RenderCache::FileState> RenderCache::stateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileState{
        path, static_cast<uintmax_t>(info.st_size),
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::optional<std::string> RenderCache::find(const EditList& list) const {
    const auto found = renders_.find(projectJson(list));
    if (found == renders_.end()) {
        return std::nullopt;
    }
    // A missing file gives an empty optional, which equals no stored state, so this one comparison
    // catches both removal and rewriting.
    if (stateOf(found->second.path) != found->second) {
        renders_.erase(found);
        return std::nullopt;
    }
    return found->second.path;
}

void RenderCache::remember(const EditList& list, const std::string& path) {
    for (auto it = renders_.begin(); it != renders_.end();) {
        it = it->second.path == path ? renders_.erase(it) : std::next(it);
    }
    // If the file is already gone, nothing is stored and find() misses.
    if (std::optional<FileState> state = stateOf(path)) {
        renders_[projectJson(list)] = *state;
    }
}

}  // namespace velora::editing
