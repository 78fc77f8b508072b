/*
 * Records the signal number in a handler so that ordinary code can poll for it and choose the exit
 * status.
 */
#include "cli/Interruption.h"

#include <signal.h>
#include <atomic>
#include <cstdio>

namespace velora::cli {
namespace {

std::atomic<int> caughtSignal{0};
// A handler may interrupt a thread holding a lock, so the atomic must work without one.
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

extern "C" void onInterruption(int signal) {
    caughtSignal.store(signal);
}

}  // namespace

void catchInterruptions() {
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    // Caught once: the next one ends the program as the signal says.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interruptionSignal() {
    return caughtSignal.load();
}

int reportInterrupted() {
    std::fprintf(stderr, "velora-cli: cancelled; nothing was written.\n");
    // SIGINT is 2, giving 130.
    return 128 + interruptionSignal();
}

}  // namespace velora::cli
