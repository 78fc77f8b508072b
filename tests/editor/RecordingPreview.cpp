/*
 * Reads a player's length from the clip file on each call, and creates and frees the preview
 * widget.
 */
#include "RecordingPreview.h"

#include "editing/TimelineLength.h"
#include "media/Asset.h"

namespace velora::editor::testing {

media::Time RecordingPlayer::duration() const {
    const auto asset = media::Asset::open(url_.toLocalFile().toStdString());
    if (!asset) {
        // A clip that cannot be opened counts as zero long.
        return media::kCMTimeZero;
    }
    const double clipSeconds = asset->duration().seconds();
    return media::Time::fromSeconds(
        list ? editing::timelineSecondsAfter(*list, clipSeconds) : clipSeconds, 1'000'000);
}

RecordingViewController::RecordingViewController() : view_(new QWidget) {
    view_->setObjectName(QStringLiteral("recordingPreview"));
}

RecordingViewController::~RecordingViewController() {
    // If a Qt parent already deleted the widget, the QPointer is null and this does nothing.
    delete view_;
}

}  // namespace velora::editor::testing
