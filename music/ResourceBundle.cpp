/*
 * Locates the tracks folder and looks files up in it. mainBundle() prefers the folder relative to
 * the running program and falls back to the build path when that is no directory or the program's
 * location cannot be read. The error_code overloads make a failed file query count as absence
 * instead of throwing.
 */
#include "music/ResourceBundle.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace velora {
namespace fs = std::filesystem;

namespace {

bool isPlainNamePart(const std::string& part) {
    // The explicit length 2 keeps the NUL in the set; built from the literal alone, the string
    // would end there and hold just the slash.
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string programDirectory() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

}  // namespace

ResourceBundle ResourceBundle::mainBundle() {
    const std::string program = programDirectory();
    if (!program.empty()) {
        const fs::path installed = fs::path(program) / VELORA_INSTALLED_TRACKS_DIR;
        std::error_code error;
        if (fs::is_directory(installed, error)) {
            return ResourceBundle(installed.lexically_normal().string());
        }
    }
    return ResourceBundle(VELORA_BUILD_TRACKS_DIR);
}

std::optional<std::string> ResourceBundle::pathForResource(const std::string& name,
                                                           const std::string& type) const {
    if (!isPlainNamePart(name) || !isPlainNamePart(type)) {
        return std::nullopt;
    }
    const fs::path path = fs::path(directory_) / (name + "." + type);
    std::error_code error;
    if (!fs::is_regular_file(path, error) || ::access(path.c_str(), R_OK) != 0) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace velora
