/*
 * Judges a result's name before any work starts and wraps that judgement as a check for the
 * command line. A folder is looked for first, then the extension is compared with a table of
 * formats that are refused.
 */
#include "cli/OutputName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace velora::cli {
namespace {

// The extension is held in lower case without its dot, and the kind with its article, since it is
// set straight into the message.
struct OtherKind {
    const char* extension;
    const char* kind;
};

// Movie and sound formats people name a result for, which the muxers here never write: given
// such a name, the tools would write an MPEG-4 movie under it.
constexpr std::array<OtherKind, 19> kOtherKinds{{
    {"avi", "an AVI file"},
    {"mkv", "a Matroska file"},
    {"webm", "a WebM file"},
    {"ts", "an MPEG transport stream"},
    {"mts", "an MPEG transport stream"},
    {"m2ts", "an MPEG transport stream"},
    {"mpg", "an MPEG program stream"},
    {"mpeg", "an MPEG program stream"},
    {"vob", "an MPEG program stream"},
    {"flv", "a Flash video"},
    {"wmv", "a Windows Media file"},
    {"asf", "a Windows Media file"},
    {"ogv", "an Ogg file"},
    {"ogg", "an Ogg file"},
    {"gif", "a GIF picture"},
    {"mp3", "an MP3 sound file"},
    {"wav", "a WAV sound file"},
    {"flac", "a FLAC sound file"},
    {"opus", "an Opus sound file"},
}};

}  // namespace

std::string outputNameProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code code;
    // With the error_code form, a path that doesn't exist or can't be examined counts as no folder
    // instead of throwing.
    if (!path.empty() && fs::is_directory(path, code)) {
        // Both "out" and "out/" suggest "out/result.mp4".
        const std::string inside = path.back() == '/' ? path : path + "/";
        return "\"" + path + "\" is a folder: give the name of the file to write, such as \"" +
               inside + "result.mp4\".";
    }
    std::string extension = fs::path(path).extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const OtherKind& other : kOtherKinds) {
        if (extension == other.extension) {
            return "\"" + path + "\" names " + other.kind +
                   ", but velora-cli writes MPEG-4 and QuickTime movies only: end the name with "
                   ".mp4, .m4v or .mov.";
        }
    }
    // Only listed extensions are refused, so a name with an unlisted one, or with none, passes.
    return "";
}

// The parser takes an empty string as approval and any other text as the error to show.
CLI::Validator outputName() {
    return CLI::Validator(outputNameProblem, "FILE", "OutputName");
}

}  // namespace velora::cli
