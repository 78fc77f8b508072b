#pragma once
// The renders already made in a session, by the list they show, so that undo and redo can reuse
// one instead of rendering again. A render counts only while its file is as it was when
// remembered: a working file written again since (a later render to the same path) or removed is
// forgotten. Its owner's thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "editing/Edit.h"

namespace velora::editing {

class RenderCache {
  public:
    // The file that holds the render of `list`, when it is still there unchanged.
    std::optional<std::string> find(const EditList& list) const;
    // `path` now holds the render of `list`; whatever else was remembered at `path` is forgotten.
    void remember(const EditList& list, const std::string& path);

  private:
    struct FileState {
        std::string path;
        uintmax_t size = 0;
        int64_t modifiedNanoseconds = 0;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    static std::optional<FileState> stateOf(const std::string& path);

    // Keyed by projectJson(list).
    mutable std::map<std::string, FileState> renders_;
};

}  // namespace velora::editing
