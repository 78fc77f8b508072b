/*
 * Joins line and newline first, so one fwrite call carries both.
 */
#include "operations/ConsoleLog.h"

#include <cstdio>

namespace velora {

void logToConsole(const std::string& line) {
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

}  // namespace velora
