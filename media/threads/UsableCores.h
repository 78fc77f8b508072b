#pragma once
// How many cores this process may run on: the CPUs of its affinity mask (as `nproc` counts them),
// not the machine's, so that under `taskset`, a container's cpuset or a batch scheduler's pinning
// every pool and encoder is sized to what it will get. Any thread; asked afresh on every call.
namespace media {

// The cores the calling thread may run on (at least one).
int usableCores();

// The cores each of `sharers` works that run at once may take: an equal share of usableCores(),
// at least one.
int coresEach(int sharers);

}  // namespace media
