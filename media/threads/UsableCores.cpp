#include "media/threads/UsableCores.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace media {

int usableCores() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        return std::max(1, CPU_COUNT(&mask));
    }
    // No mask to read (a kernel without it): every online processor.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int coresEach(int sharers) {
    return std::max(1, usableCores() / std::max(1, sharers));
}

}  // namespace media
