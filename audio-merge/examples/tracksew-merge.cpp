// tracksew-merge: lays sound files under a movie with Tracksew and prints where the result is.
//
//   tracksew-merge MOVIE[,start=S][,volume=V][,duration=D]
//   [SOUND[,start=S][,volume=V][,duration=D]]... tracksew-merge --version
//
// Times are in seconds. For the movie, `start` is where in the file the part taken begins; for
// a sound it is where in the result the sound begins. Without `duration` the whole file is taken.
#include <Tracksew/Tracksew.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "FILE[,key=value]..." as an input, or nothing when a key or value is not understood.
std::optional<Tracksew::Asset> parseInput(const std::string& argument) {
    std::stringstream parts(argument);
    std::string path;
    std::getline(parts, path, ',');
    float volume = 1.0f;
    double startSeconds = 0.0;
    std::optional<TracksewTime> duration;
    std::string option;
    while (std::getline(parts, option, ',')) {
        size_t equals = option.find('=');
        if (equals == std::string::npos) {
            return std::nullopt;
        }
        std::string key = option.substr(0, equals);
        char* end = nullptr;
        double value = std::strtod(option.c_str() + equals + 1, &end);
        if (end == option.c_str() + equals + 1 || *end != '\0') {
            return std::nullopt;
        }
        if (key == "volume") {
            volume = static_cast<float>(value);
        } else if (key == "start") {
            startSeconds = value;
        } else if (key == "duration") {
            duration = TracksewTime::fromSeconds(value);
        } else {
            return std::nullopt;
        }
    }
    return Tracksew::Asset(path, volume, TracksewTime::fromSeconds(startSeconds), duration);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << TracksewVersionString << "\n";
        return 0;
    }
    if (arguments.empty()) {
        std::cerr << "usage: tracksew-merge MOVIE[,start=S][,volume=V][,duration=D] "
                     "[SOUND[,start=S][,volume=V][,duration=D]]...\n";
        return 2;
    }
    std::vector<Tracksew::Asset> inputs;
    for (const std::string& argument : arguments) {
        std::optional<Tracksew::Asset> input = parseInput(argument);
        if (!input) {
            std::cerr << "tracksew-merge: cannot understand \"" << argument << "\"\n";
            return 2;
        }
        inputs.push_back(*input);
    }
    Tracksew::Asset movie = inputs.front();
    std::vector<Tracksew::Asset> sounds(inputs.begin() + 1, inputs.end());

    int exitCode = 1;
    Tracksew tracksew;
    tracksew.merge(
        movie, sounds,
        [](float fractionDone) {
            std::fprintf(stderr, "\r%3d%%", static_cast<int>(fractionDone * 100.0f));
        },
        [&exitCode](TracksewResult result) {
            if (result) {
                std::cout << "\n" << result.url().string() << "\n";
                exitCode = 0;
            } else {
                const TracksewFailure& failure = result.failure();
                std::cerr << "\ntracksew-merge: " << failure.localizedDescription << " ("
                          << failure.domain() << " " << failure.code.value() << ")\n";
            }
            TracksewMainQueue::stop();
        });
    TracksewMainQueue::run();
    return exitCode;
}
