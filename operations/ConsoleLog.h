#pragma once
// Where the operations write what they cannot hand back (a working file that would not go away, a
// step's outcome): one line at a time to a sink, the console's standard error by default. Tests
// and the app pass their own sink. Any thread; a sink must be callable from any thread.
#include <functional>
#include <string>

namespace velora {

using LogSink = std::function<void(const std::string& line)>;

// Writes `line` and a newline to standard error in one piece.
void logToConsole(const std::string& line);

}  // namespace velora
