#pragma once
// Runs velora-cli through the shell with its data folder in `scratch` and gives what it said:
// the exit status (-1 when it did not exit normally), its standard output and its errors.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ClipReader.h"

namespace velora::clitesting {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `arguments` is shell text: quote paths in it. The run starts in `workingFolder` when one is
// given, so that relative paths in `arguments` are relative to it.
inline CliRun runCli(const std::string& program, const fixtures::ScratchDir& scratch,
                     const std::string& arguments, const std::string& workingFolder = {}) {
    const std::string out = scratch.file("stdout.txt");
    const std::string err = scratch.file("stderr.txt");
    const std::string command = (workingFolder.empty() ? "" : "cd '" + workingFolder + "' && ") +
                                "XDG_DATA_HOME='" + scratch.file("data") + "' '" + program + "' " +
                                arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace velora::clitesting
