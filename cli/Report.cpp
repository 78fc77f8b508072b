#include "cli/Report.h"

#include <cstdio>

namespace velora::cli {

int reportFailure(const std::string& message) {
    std::fprintf(stderr, "velora-cli: %s\n", message.c_str());
    return 1;
}

}  // namespace velora::cli
