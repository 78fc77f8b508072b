/*
 * Starts a program with its own environment and its output sent to files, then either polls it up
 * to a deadline or returns at once. Both public starters go through spawn(); runBounded() also
 * reaps the child, turns its wait status into an outcome and reads the files back, while
 * startDetached() leaves waiting to its caller. Output passes through fixed names in the scratch
 * folder, so calls that overlap need different folders.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velora::hostile {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int spawn(const std::string& program, const CliCall& call, const std::string& out,
          const std::string& err) {
    // The strings are completed before pointers to them are taken, because a growing vector would
    // move them and leave the pointers dangling.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const auto& [name, value] : call.environment) {
            // Matching the name with its "=" keeps a replacement for TMP from also dropping
            // TMPDIR.
            replaced = replaced || variable.rfind(name + "=", 0) == 0;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : call.environment) {
        variables.push_back(name + "=" + value);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    // posix_spawn finds the end of both arrays by a null pointer.
    environment.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno. The path is used as
    // given, with no search in PATH.
    const int status =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(status));
    }
    return pid;
}

}  // namespace

CliOutcome runBounded(const std::string& program, const CliCall& call,
                      std::chrono::milliseconds bound) {
    const std::string out = call.scratchFolder + "/stdout.txt";
    const std::string err = call.scratchFolder + "/stderr.txt";
    const pid_t pid = spawn(program, call, out, err);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    CliOutcome outcome;
    int status = 0;
    // With WNOHANG, 0 means the child is still running.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The second waitpid blocks until the killed child is reaped and fills `status`, so a
            // timed-out run normally also carries SIGKILL in `signal`.
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    // Read after the child has ended, when its output is complete.
    outcome.out = slurp(out);
    outcome.err = slurp(err);
    return outcome;
}

std::vector<std::string> trimWords(const std::string& input, const std::string& startSeconds,
                                   const std::string& endSeconds) {
    return {"trim", input, "--start", startSeconds, "--end", endSeconds};
}

int startDetached(const std::string& program, const CliCall& call) {
    return spawn(program, call, "/dev/null", "/dev/null");
}

}  // namespace velora::hostile
