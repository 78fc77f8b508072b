/*
 * Turns the end of an export into one of two callbacks: success for a completed session, failure
 * for every other status, cancelled ones included.
 */
#include "operations/RenderExport.h"

namespace velora {

void exportAndReport(const std::shared_ptr<media::ExportSession>& session,
                     const std::string& output, RenderSuccess success, RenderFailure failure) {
    media::ExportSession* raw = session.get();  // the export's thread keeps it alive
    session->exportAsynchronously(
        [raw, output, success = std::move(success), failure = std::move(failure)] {
            if (raw->status() == media::ExportStatus::completed) {
                success(output);
                return;
            }
            // A session that ended without an error object still reports failure, with no message.
            std::optional<media::MediaError> error = raw->error();
            failure(error ? std::optional<std::string>(error->localizedDescription) : std::nullopt);
        });
}

}  // namespace velora
