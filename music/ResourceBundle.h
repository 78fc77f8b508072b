#pragma once
// The folder of resource files that ship beside the program as plain files (the music
// catalogue's tracks, which the media layer opens by path), and the lookup of a file in it by base
// name and type. Any thread.
#include <optional>
#include <string>

namespace velora {

class ResourceBundle {
  public:
    explicit ResourceBundle(std::string directory) : directory_(std::move(directory)) {}

    // The application's own: <program folder>/../share/velora/tracks when installed, else the
    // build tree's share/velora/tracks.
    static ResourceBundle mainBundle();

    const std::string& directory() const { return directory_; }

    // directory/NAME.TYPE when it is a readable regular file. Nothing otherwise, and nothing for
    // a name or type that is not a plain file name part (empty, ".", "..", or holding a '/' or
    // a NUL), so a name cannot reach outside the folder.
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) const;

  private:
    std::string directory_;
};

}  // namespace velora
