#pragma once
// How the renders report their end: success with the output file, or failure with a message for
// the user when there is one. Both may run on any thread (an export's worker thread, or the
// caller's when the render ends before exporting).
#include <functional>
#include <optional>
#include <string>

namespace velora {

using RenderSuccess = std::function<void(const std::string& outputURL)>;
using RenderFailure = std::function<void(const std::optional<std::string>& message)>;

}  // namespace velora
