/*
 * Writes log lines to standard error, leaving standard output free.
 */
#include "operations/ReverseSettings.h"

#include <cstdio>

namespace velora {

void logToConsole(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace velora
