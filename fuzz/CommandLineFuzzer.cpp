// Parses the input as velora-cli's arguments (split at zero bytes), then each merge input as the
// merge command reads it. Nothing runs: only the parsing is under test.
#include <vector>

#include "cli/CommandLine.h"
#include "cli/MergeInput.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr size_t kMaxArguments = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velora::cli;
    std::vector<std::string> words{"velora-cli"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < kMaxArguments; ++i) {
        if (data[i] == 0) {
            words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty() && words.size() < kMaxArguments) {
        words.push_back(std::move(word));
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }

    CommandLine commandLine;
    try {
        const CommandLineArguments& arguments =
            commandLine.parse(static_cast<int>(argv.size()), argv.data());
        if (arguments.command == Command::merge) {
            parseMergeInput(arguments.mergeMovie);
            for (const std::string& sound : arguments.mergeSounds) {
                parseMergeInput(sound);
            }
        }
        if (arguments.command == Command::speed) {
            velora::fuzz::check(arguments.speed.factor >= 0.25 && arguments.speed.factor <= 2.0,
                                "the speed factor is in range");
        }
    } catch (const CLI::ParseError&) {
        // A refusal is an answer; velora-cli prints it as one line.
    }
    return 0;
}
