#pragma once
// Starts a render's configured export and reports its end through the render's callbacks: success
// with `output` when the export completed, failure with its message otherwise. The callbacks run
// on the export's thread.
#include <memory>
#include <string>

#include "media/ExportSession.h"
#include "operations/RenderCallbacks.h"

namespace velora {

void exportAndReport(const std::shared_ptr<media::ExportSession>& session,
                     const std::string& output, RenderSuccess success, RenderFailure failure);

}  // namespace velora
