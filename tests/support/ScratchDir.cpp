/*
 * Creates a uniquely named directory in the constructor and deletes it with its contents in the
 * destructor, so tests running side by side do not share files.
 */
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ClipReader.h"

namespace velora::fixtures {

ScratchDir::ScratchDir() {
    const char* configured = std::getenv("VELORA_TEST_TMP");
    // An empty variable counts as unset.
    const std::filesystem::path root = configured != nullptr && *configured != '\0'
                                           ? std::filesystem::path(configured)
                                           : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    const std::string pattern = (root / "scratch-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot create a scratch directory under " + root.string());
    }
    path_ = name.data();
}

ScratchDir::~ScratchDir() {
    // The error_code overload reports failure without throwing, as an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

const std::string& ScratchDir::path() const {
    return path_;
}

std::string ScratchDir::file(const std::string& name) const {
    return path_ + "/" + name;
}

}  // namespace velora::fixtures
