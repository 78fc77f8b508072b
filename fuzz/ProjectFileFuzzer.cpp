// Reads the input as a project file whose folder holds a real clip (clip.mp4) and a sound file
// (song.mp3), so that lists naming them get as far as the edits' checks. A list that reads back
// must write and read again as the same list.
#include <filesystem>
#include <optional>
#include <string>

#include "editing/ProjectFile.h"
#include "fuzz/FuzzInput.h"
#include "support/ClipMaker.h"

namespace {

namespace fs = std::filesystem;

// This process's own project folder.
const fs::path& projectFolder() {
    static const fs::path folder = [] {
        const fs::path path =
            fs::temp_directory_path() / ("velora-fuzz-project-" + std::to_string(::getpid()));
        fs::create_directories(path);
        velora::fixtures::ClipSpec spec;
        spec.width = 64;
        spec.height = 48;
        spec.durationSeconds = 4.0;
        spec.frameRate = 5;
        velora::fixtures::makeClip((path / "clip.mp4").string(), spec);
        fs::copy_file(path / "clip.mp4", path / "song.mp3", fs::copy_options::overwrite_existing);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velora::editing;
    const std::string project = (projectFolder() / "fuzz.velora").string();
    {
        std::ofstream out(project, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const std::optional<EditList> list = readProject(project, &error);
    velora::fuzz::check(list.has_value() != !error.empty(), "a list, or else a reason");
    if (!list) {
        return 0;
    }
    const std::string again = (projectFolder() / "again.velora").string();
    velora::fuzz::check(writeProject(*list, again, &error), "a list that was read can be written");
    const std::optional<EditList> back = readProject(again, &error);
    velora::fuzz::check(back == list, "a written list reads back as the same list");
    return 0;
}
