/*
 * Makes the plain widget that takes the place of a real player view, and deletes it.
 */
#include "RecordingPreview.h"

namespace velora::editor::testing {

RecordingViewController::RecordingViewController() : view_(new QWidget) {
    view_->setObjectName(QStringLiteral("recordingPreview"));
}

RecordingViewController::~RecordingViewController() {
    // If a parent widget has already deleted the view, the QPointer is null and this does nothing.
    delete view_;
}

}  // namespace velora::editor::testing
