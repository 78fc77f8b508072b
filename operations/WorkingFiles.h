#pragma once
// Where Velora keeps its files: the Documents folder inside the application's data folder, the
// private temporary folder, and the fixed names of every tool's working file. Any thread.
#include <optional>
#include <string>

namespace velora {

// $XDG_DATA_HOME/Velora (default ~/.local/share/Velora).
std::string applicationDataDirectory();
// The application's data folder + "/Documents"; every working path is built from this one.
std::string documentsDirectory();
// A per-user folder of mode 0700 under $TMPDIR (default /tmp), created when missing and
// checked to be ours; the path ends with a slash. Empty when no such folder can be had.
std::string privateTemporaryDirectory();
// This process's own folder inside the private one (mode 0700, made when missing), for working
// files under fixed names: two Velora processes at work at once (the editor and velora-cli, or
// two velora-cli runs) never write into each other's. The path ends with a slash; empty when no
// such folder can be had, with `error` (when given) saying why where the folder could not be made.
std::string processTemporaryDirectory(std::string* error = nullptr);

namespace workingfiles {
std::string speedVideo();  // Documents/SpeedVideo/SpeedVideo.m4v
// The editor's current clip, moved here when it is the speed working file an apply renders into.
std::string speedSource();                         // Documents/SpeedVideo/SpeedSource.m4v
std::string effectVideo(const std::string& uuid);  // Documents/EffectVideo<uuid>.m4v
const char* effectVideoNamePrefix();               // "EffectVideo", how every one's name starts
std::string trimOutput();                          // Documents/output/1.mp4
std::string reversedPicture();  // the process's temporary folder + "outputvideo.mp4"
std::string extractedSound();   // the process's temporary folder + "out.m4a"
std::string reversedSound();    // the process's temporary folder + "/" + "reverse.m4a"
std::string newVideo();         // Documents/newVideo.mp4
std::string finalVideo();       // Documents/FinalVideo.mp4
}  // namespace workingfiles

// Removes the file at `path` if there is one. A folder is never removed. False (with the
// reason in `error`, "Unable to delete file: …") when something stays in the way.
bool deleteFile(const std::string& path, std::string* error = nullptr);

// Creates `path` and its parents; false with the reason when it cannot be had as a folder.
bool createDirectory(const std::string& path, std::string* error = nullptr);

// Whether two paths name the same existing file.
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace velora
