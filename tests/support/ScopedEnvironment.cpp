#include "ScopedEnvironment.h"

#include <cstdlib>

namespace velora::fixtures {

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : original_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    // The value before the first change is the one to restore.
    if (!original_.count(name)) {
        const char* before = std::getenv(name.c_str());
        original_[name] = before ? std::optional<std::string>(before) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace velora::fixtures
