#include "operations/WorkingFiles.h"

#include "media/export/OutputFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

namespace velora {
namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so the callers' defaults apply to both.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

// A folder that is ours alone: a real directory (not a link), owned by us, mode 0700.
bool isPrivateDirectory(const std::string& path) {
    // lstat looks at the name itself, so a link to a folder fails the directory test instead of
    // being followed.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        return false;
    }
    // Ownership is established by now, so a folder of ours with a wider mode such as 0755 is
    // narrowed to 0700 and kept.
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) {
        return false;
    }
    return true;
}

constexpr char kProcessFolderPrefix[] = "process-";

bool hasEnded(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;  // EPERM: it runs, as another user
}

// The process id that `name` gives after `prefix`, up to `end` (the name's end when empty).
pid_t processIdIn(const std::string& name, std::string_view prefix, char end = '\0') {
    pid_t pid = 0;
    const char* last = name.data() + name.size();
    if (name.rfind(prefix, 0) != 0) {
        return 0;
    }
    const auto parsed = std::from_chars(name.data() + prefix.size(), last, pid);
    const bool ends = end == '\0' ? parsed.ptr == last : parsed.ptr != last && *parsed.ptr == end;
    return ends ? pid : 0;
}

// Removes the process folders under `shared` whose process has ended: the working files under
// fixed names would otherwise stay there for good, one set for every run of velora-cli.
void removeEndedProcessFolders(const std::string& shared) {
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(shared, code)) {
        std::error_code statusCode;
        if (!hasEnded(processIdIn(entry.path().filename().string(), kProcessFolderPrefix)) ||
            !fs::is_directory(entry.symlink_status(statusCode))) {
            continue;
        }
        std::error_code removeCode;
        fs::remove_all(entry.path(), removeCode);
    }
}

// Removes the private folders that ended processes took beside `usual` (usual-<pid>-XXXXXX)
// when it was not theirs to use.
void removeEndedFallbackFolders(const std::string& usual) {
    const fs::path usualPath(usual);
    const std::string prefix = usualPath.filename().string() + "-";
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(usualPath.parent_path(), code)) {
        const std::string path = entry.path().string();
        if (hasEnded(processIdIn(entry.path().filename().string(), prefix, '-')) &&
            isPrivateDirectory(path)) {
            std::error_code removeCode;
            fs::remove_all(entry.path(), removeCode);
        }
    }
}

}  // namespace

std::string applicationDataDirectory() {
    std::string base = environment("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = environment("HOME");
        base = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return base + "/Velora";
}

std::string documentsDirectory() {
    return applicationDataDirectory() + "/Documents";
}

std::string privateTemporaryDirectory() {
    std::string base = environment("TMPDIR");
    if (base.empty()) {
        base = "/tmp";
    }
    std::string path = base + "/velora-" + std::to_string(::getuid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return "";
    }
    if (isPrivateDirectory(path)) {
        return path + "/";
    }
    // Someone else holds the usual name: a fresh private folder instead, one for the process
    // (every working path is built from this call), named for it so that a later process can
    // tell once it has ended and sweep it.
    static std::mutex mutex;
    static std::string fallbackFor;  // the usual name it stands in for
    static std::string fallback;
    std::lock_guard lock(mutex);
    if (fallbackFor == path && isPrivateDirectory(fallback)) {
        return fallback + "/";
    }
    removeEndedFallbackFolders(path);
    std::string pattern = path + "-" + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        return "";
    }
    fallbackFor = path;
    fallback = buffer.data();
    return fallback + "/";
}

std::string processTemporaryDirectory(std::string* error) {
    const std::string shared = privateTemporaryDirectory();
    if (shared.empty()) {
        return "";
    }
    const std::string path = shared + kProcessFolderPrefix + std::to_string(::getpid());
    if (::mkdir(path.c_str(), 0700) == 0) {
        removeEndedProcessFolders(shared);  // once in a while: as this process starts its own
    } else if (errno != EEXIST) {
        if (error) {
            *error = media::writeError(errno, path).localizedDescription;
        }
        return "";
    }
    return isPrivateDirectory(path) ? path + "/" : "";
}

namespace workingfiles {
std::string speedVideo() {
    std::string folder = documentsDirectory() + "/SpeedVideo";
    return folder + "/" + fs::path(folder).filename().string() + ".m4v";
}
std::string effectVideo(const std::string& uuid) {
    return documentsDirectory() + "/" + effectVideoNamePrefix() + uuid + ".m4v";
}
const char* effectVideoNamePrefix() {
    return "EffectVideo";
}
std::string speedSource() {
    return fs::path(speedVideo()).parent_path().string() + "/SpeedSource.m4v";
}
std::string trimOutput() {
    return documentsDirectory() + "/output/1.mp4";
}
std::string reversedPicture() {
    return processTemporaryDirectory() + "outputvideo.mp4";
}
std::string extractedSound() {
    return processTemporaryDirectory() + "out.m4a";
}
std::string reversedSound() {
    return processTemporaryDirectory() + "/" + "reverse.m4a";
}
std::string newVideo() {
    return documentsDirectory() + "/newVideo.mp4";
}
std::string finalVideo() {
    return documentsDirectory() + "/FinalVideo.mp4";
}
}  // namespace workingfiles

bool deleteFile(const std::string& path, std::string* error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return true;  // nothing there
    }
    if (S_ISDIR(info.st_mode)) {
        if (error) {
            *error = "Unable to delete file: \"" + path + "\" is a folder.";
        }
        return false;
    }
    // unlink removes a link itself and leaves its target alone.
    if (::unlink(path.c_str()) != 0) {
        if (error) {
            *error = std::string("Unable to delete file: ") + std::strerror(errno);
        }
        return false;
    }
    return true;
}

bool createDirectory(const std::string& path, std::string* error) {
    std::error_code code;
    // The outcome is judged by whether a folder is there afterwards, so one that already existed
    // counts as success.
    fs::create_directories(path, code);
    if (fs::is_directory(path)) {
        return true;
    }
    // The search below only serves to word the reason, so it is skipped when nobody asked for one.
    if (!error) {
        return false;
    }
    // A file where the folder, or one of its parents, belongs.
    for (fs::path part = path; !part.empty() && part != part.parent_path();
         part = part.parent_path()) {
        // The walk goes upwards from the full path: if /a/b is a file, /a/b/c does not exist and
        // /a/b is the one named. It ends at the root, which is its own parent, or at an empty
        // relative path.
        std::error_code ignored;
        if (fs::exists(part, ignored) && !fs::is_directory(part, ignored)) {
            *error =
                "\"" + part.string() + "\" is a file, not a folder, so nothing can be saved there.";
            return false;
        }
    }
    *error = code ? media::writeError(code.value(), path).localizedDescription
                  : "The folder \"" + path + "\" could not be created.";
    return false;
}

bool isSameFile(const std::string& a, const std::string& b) {
    std::error_code code;
    // Links and different spellings of one file compare equal. If a path cannot be examined, the
    // answer is false.
    return fs::equivalent(a, b, code) && !code;
}

}  // namespace velora
