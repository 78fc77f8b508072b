#include "cli/TaskProgress.h"

#include <chrono>
#include <thread>

#include "cli/ProgressBar.h"
#include "media/ExportSession.h"

namespace velora::cli {

void showProgressUntil(const std::string& label, const std::function<float()>& progress,
                       const std::function<bool()>& finished) {
    ProgressBar bar(label);
    while (!finished()) {
        bar.update(progress());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bar.update(progress());
    bar.finish();
}

void followExport(const std::string& label, media::ExportSession& session) {
    showProgressUntil(
        label, [&] { return session.progress(); },
        [&] {
            const media::ExportStatus status = session.status();
            return status != media::ExportStatus::waiting &&
                   status != media::ExportStatus::exporting;
        });
    session.waitUntilFinished();
}

}  // namespace velora::cli
