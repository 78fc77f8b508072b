/*
 * Splits one merge argument at its commas, taking the first piece as the path and each later one
 * as key=number, and gives nothing at the first piece that does not fit.
 */
#include "cli/MergeInput.h"

#include <sstream>
#include <stdexcept>

namespace velora::cli {

std::optional<MergeInput> parseMergeInput(const std::string& argument) {
    std::stringstream parts(argument);
    MergeInput input;
    // A path containing a comma cannot be expressed: what follows the comma is read as an option.
    std::getline(parts, input.path, ',');
    std::string option;
    while (std::getline(parts, option, ',')) {
        size_t equals = option.find('=');
        if (equals == std::string::npos) {
            return std::nullopt;
        }
        std::string key = option.substr(0, equals);
        std::string text = option.substr(equals + 1);
        size_t used = 0;
        double value = 0;
        try {
            value = std::stod(text, &used);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // stod stops at the first character it cannot use, so "2.5s" gives 2.5 with used at 3 of 4
        // characters and is refused here.
        if (used != text.size()) {
            return std::nullopt;
        }
        if (key == "volume") {
            input.volume = static_cast<float>(value);
        } else if (key == "start") {
            input.startSeconds = value;
        } else if (key == "duration") {
            input.durationSeconds = value;
        } else {
            return std::nullopt;
        }
    }
    return input;
}

}  // namespace velora::cli
