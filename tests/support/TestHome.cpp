// Under ctest (which sets VELORA_TEST_TMP) a test binary keeps what Qt and Velora write into the
// user's configuration and data folders (the file dialog's history, the working files of a test
// that names no folder of its own) under the build's test folder instead of the real home. Set
// before main, so before anything reads them; a test that points them elsewhere still can.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool keepHomeInTestFolder() {
    const char* root = std::getenv("VELORA_TEST_TMP");
    if (!root || !*root) {
        return false;
    }
    const std::filesystem::path home = std::filesystem::path(root) / "home";
    for (const auto& [variable, folder] :
         {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"}}) {
        const std::filesystem::path path = home / folder;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        ::setenv(variable, path.c_str(), 1);
    }
    return true;
}

[[maybe_unused]] const bool kept = keepHomeInTestFolder();

}  // namespace
