#pragma once
// Ctrl+C (SIGINT) and SIGTERM while a command runs: the command cancels its operation, which
// removes what it had written, and ends with the shell's status for the signal (128 + signal).
// A second signal ends the program at once, as the signal would have without this.
// catchInterruptions() on the main thread, once; the rest from any thread.

namespace velora::cli {

void catchInterruptions();
// The signal that asked the program to stop; 0 when none did.
int interruptionSignal();
// Prints that the command was cancelled and nothing was written; gives 128 + the signal.
int reportInterrupted();

}  // namespace velora::cli
