/*
 * Looks up the documents directory on the calling thread, then moves it with the options into a
 * pool task, which needs nothing from the caller afterwards.
 */
#include "editor/WorkingFileSweeping.h"

#include "operations/WorkingFileSweep.h"
#include "operations/WorkingFiles.h"

#include <QThreadPool>

namespace velora::editor {

void sweepWorkingFilesInBackground(const std::vector<std::string>& keep) {
    SweepOptions options;
    options.keep.assign(keep.begin(), keep.end());
    QThreadPool::globalInstance()->start(
        [documents = documentsDirectory(), options = std::move(options)] {
            sweepUnreachableWorkingFiles(documents, options);
        });
}

}  // namespace velora::editor
