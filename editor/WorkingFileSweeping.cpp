#include "editor/WorkingFileSweeping.h"

#include "operations/WorkingFileSweep.h"
#include "operations/WorkingFiles.h"

#include <QThreadPool>

namespace velora::editor {

void sweepWorkingFilesInBackground(const QUrl& currentClip) {
    SweepOptions options;
    if (currentClip.isLocalFile()) {
        options.keep.emplace_back(currentClip.toLocalFile().toStdString());
    }
    QThreadPool::globalInstance()->start(
        [documents = documentsDirectory(), options = std::move(options)] {
            sweepUnreachableWorkingFiles(documents, options);
        });
}

}  // namespace velora::editor
