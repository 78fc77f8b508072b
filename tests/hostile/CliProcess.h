// Runs velora-cli as a child process with a time bound, capturing what it prints. Any thread;
// each call is independent.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace velora::hostile {

struct CliOutcome {
    bool timedOut = false;  // killed after the time bound
    int exitStatus = -1;    // when it exited
    int signal = 0;         // when a signal ended it (SIGKILL after a time out)
    std::string out;
    std::string err;
};

struct CliCall {
    std::vector<std::string> arguments;  // after the program name
    // Variables set (or replaced) in the child's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string scratchFolder;  // where stdout and stderr are collected
};

// velora-cli's words for keeping `startSeconds` to `endSeconds` of `input` (written as given).
std::vector<std::string> trimWords(const std::string& input, const std::string& startSeconds,
                                   const std::string& endSeconds);

// Starts the program, waits for it at most `bound`, then kills it (SIGKILL).
CliOutcome runBounded(const std::string& program, const CliCall& call,
                      std::chrono::milliseconds bound);

// Starts the program and returns its process id at once; its output goes to /dev/null.
int startDetached(const std::string& program, const CliCall& call);

}  // namespace velora::hostile
