#pragma once
// How every command ends: one clear line on stderr for a failure, the result on stdout.
#include <string>

namespace velora::cli {

// Prints "velora-cli: <message>" on stderr; gives the exit status for a failure.
int reportFailure(const std::string& message);

}  // namespace velora::cli
