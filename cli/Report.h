#pragma once
// How every command ends: one clear line on stderr for a failure, the result on stdout.
#include <nlohmann/json.hpp>
#include <string>

namespace velora::cli {

// Prints "velora-cli: <message>" on stderr; gives the exit status for a failure. After Ctrl+C or
// SIGTERM, says the command was cancelled instead and gives 128 + the signal.
int reportFailure(const std::string& message);

// Prints where the result is: its path alone, or with `json` a JSON object of `details`, the
// path as "output" and, when the result opens, its description as "result". Gives status 0.
int reportResult(const std::string& output, nlohmann::json details, bool json);

}  // namespace velora::cli
